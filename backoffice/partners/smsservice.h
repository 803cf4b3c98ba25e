#pragma once
// The SMS gateway's side of the bulk SMS window, without widgets: the requests as the gateway wants
// them, its answers read into the shop's messages, the recipient cleaning, the send log and reply
// inbox under smsdata/, and the account's settings rows.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "platform/http.h"

class Db;

namespace Sms {

// The gateway's base address ("http://host" or "https://host") in data/db.ini.
inline constexpr const char* kGatewayKey = "sms/GatewayUrl";

enum class Request { Credit, Send, Replies, Password };

QString path(Request r);  // "/mm/", "/tx/", "/rx/", "/pw/"
// The address of a request under the base address; invalid when the base is not an http(s) address.
QUrl address(const QString& base, Request r);
QString gatewayBase();  // from data/db.ini, trimmed

// Lower-case hex MD5 of the password: what the gateway receives in place of it.
QString passwordDigest(const QString& password);

// The fields of each request in the gateway's order.
Http::Fields creditFields(const QString& uid, const QString& password);
Http::Fields sendFields(const QString& uid, const QString& password, const QString& mobiles, const QString& content);
Http::Fields repliesFields(const QString& uid, const QString& password);
Http::Fields passwordFields(const QString& uid, const QString& password, const QString& newPassword);
// "a=1&b=x+y": values percent-encoded as UTF-8, a blank sent as "+".
QByteArray formBody(const Http::Fields& fields);
inline const QByteArray kContentType = "application/x-www-form-urlencoded";

// The answer body as text.
QString replyText(const QByteArray& body);

// The message for an answer; nullopt when the answer calls for none.
std::optional<QString> creditMessage(const QString& reply);
std::optional<QString> sendMessage(const QString& reply);
std::optional<QString> passwordMessage(const QString& reply);
inline bool sendSucceeded(const QString& reply) { return reply == QStringLiteral("100"); }

struct ReplyRecord {
    QString mobile, text, time;
};
struct RepliesAnswer {
    enum class Kind { NewReplies, AuthFailed, NoReplies, Other };
    Kind kind = Kind::Other;
    QString message;  // empty for Other
    QList<ReplyRecord> records;
};
RepliesAnswer readReplies(const QString& reply);
// "|" separates items, so do blanks; an item in double quotes is taken whole ("" inside is one quote).
QStringList splitItems(const QString& text);

struct Recipients {
    QString text;
    int count = 0;
};
// Separators become commas; only entries of 11 bytes beginning with "1" stay, joined by single commas.
Recipients cleanRecipients(const QString& text);

// smsdata/ beside the program and its files.
QString folder();
bool ensureFolder();
QString logFile(const QDate& day);
QString inboxFile();
QString retiredSettingsFile();  // smsdata/smsset.ini
// Appends "HH:mm:ss <recipients>" and "内容:<message>" to the day's log. False when it cannot.
bool appendSendLog(const QDateTime& at, const QString& recipients, const QString& message);
// Creates the inbox with its first line "收件箱" when missing.
bool ensureInbox();
bool appendInbox(const ReplyRecord& r);
// Names of the send logs in smsdata/ (the inbox left out), in name order.
QStringList logFileNames();

// The four settings rows; the password in clear only in memory.
struct Account {
    QString uid, password, mobiles, content;
};
// Reads the rows. A password still stored in clear is taken over: the row is rewritten protected
// (left in clear while it cannot be protected, to be taken over at a later read).
Account load(const Db& db);
// Writes the four rows in one transaction, the password protected, and returns an empty text.
// When the password cannot be protected nothing is written (the stored password stays) and the
// text says why. Throws DbError.
[[nodiscard]] QString save(const Db& db, const Account& a);

inline const QString kAccountKey = QStringLiteral("短信平台帐号");
inline const QString kPasswordKey = QStringLiteral("短信平台密码");
inline const QString kMobilesKey = QStringLiteral("短信平台手机");
inline const QString kContentKey = QStringLiteral("短信平台内容");

}  // namespace Sms
