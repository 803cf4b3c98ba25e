/*
 * Prepares what the bulk SMS window sends to the gateway, interprets what comes back and keeps the
 * results on disk and in the settings table. For a request, gatewayBase() feeds address() for the
 * URL and one of the field lists goes through formBody(); the sending itself is left to the
 * caller. The raw answer must pass through replyText() before the message functions or
 * readReplies() look at its code. The functions keep no state between calls: the log and inbox
 * text files and the four settings rows are what lasts. Note that load() can write as well, when
 * it takes over a clear password.
 */
#include "backoffice/partners/smsservice.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include "common/db.h"
#include "common/dbini.h"
#include "common/md5.h"
#include "common/settings.h"
#include "common/utils.h"
#include "platform/appdir.h"
#include "platform/gbk.h"
#include "platform/secret.h"

namespace Sms {

QString path(Request r) {
    switch (r) {
    case Request::Credit: return QStringLiteral("/mm/");
    case Request::Send: return QStringLiteral("/tx/");
    case Request::Replies: return QStringLiteral("/rx/");
    case Request::Password: return QStringLiteral("/pw/");
    }
    return {};
}

QUrl address(const QString& base, Request r) {
    // Trailing slashes are cut because path() brings its own leading one: a base ending in
    // "/api//" gives "/api/tx/" for Send.
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    const QUrl url(b + path(r), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A base without a scheme, without a host or with another scheme ends as an empty QUrl, so the
    // caller needs only isValid() to notice a bad setting.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return {};
    return url;
}

QString gatewayBase() { return DbIni::value(kGatewayKey).trimmed(); }

QString passwordDigest(const QString& password) { return Md5Hex(password); }

Http::Fields creditFields(const QString& uid, const QString& password) {
    return {{QStringLiteral("uid"), uid}, {QStringLiteral("pwd"), passwordDigest(password)}};
}

// Recipients and message lose their outer blanks here, while account and password go in exactly as
// given: a stray blank in the password changes its digest.
Http::Fields sendFields(const QString& uid, const QString& password, const QString& mobiles, const QString& content) {
    return {{QStringLiteral("uid"), uid},
            {QStringLiteral("pwd"), passwordDigest(password)},
            {QStringLiteral("mobile"), mobiles.trimmed()},
            {QStringLiteral("content"), content.trimmed()}};
}

Http::Fields repliesFields(const QString& uid, const QString& password) { return creditFields(uid, password); }

Http::Fields passwordFields(const QString& uid, const QString& password, const QString& newPassword) {
    return {{QStringLiteral("uid"), uid},
            {QStringLiteral("pwd"), passwordDigest(password)},
            {QStringLiteral("newpwd"), newPassword}};
}

// Fields keep their list order. A literal plus sign is percent-encoded before blanks turn into
// "+", so the two stay distinguishable: "a b+c" goes out as "a+b%2Bc".
QByteArray formBody(const Http::Fields& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) out += '&';
        // A blank is kept out of the percent-encoding and written as "+" afterwards.
        out += name.toUtf8().toPercentEncoding(" ").replace(' ', '+') + '=' +
               value.toUtf8().toPercentEncoding(" ").replace(' ', '+');
    }
    return out;
}

QString replyText(const QByteArray& body) {
    // Stateless makes a sequence cut off at the end of the body count as an error too, instead of
    // being held back for a next call, so hasError() judges the whole answer.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError()) return text;
    return Gbk::decode(body);  // an older gateway answering in the local code page
}

namespace {
const QString kAuthFailed = QStringLiteral("验证失败。");
}

// Drops the three-digit code and the two characters after it: "100||58" reports 58. Any other code
// gives nullopt and so no message.
std::optional<QString> creditMessage(const QString& reply) {
    if (reply.startsWith(QStringLiteral("100")))
        return QStringLiteral("您的可用短息数量为：") + reply.mid(5) + QStringLiteral(" 条。");
    if (reply.startsWith(QStringLiteral("101"))) return kAuthFailed;
    return std::nullopt;
}

// Compares the whole answer with each code, unlike the credit and password answers, which are
// matched by prefix. "100" followed by anything else therefore finds no text, in step with
// sendSucceeded().
std::optional<QString> sendMessage(const QString& reply) {
    static const QList<QPair<QString, QString>> codes = {
        {"100", "发送成功。"}, {"101", "验证失败。"},   {"102", "短信不足"},   {"103", "操作失败"},
        {"104", "非法字符"},   {"105", "内容过多"},     {"106", "号码过多"},   {"107", "频率过快"},
        {"108", "号码内容空"}, {"109", "账号冻结"},     {"110", "禁止频繁单条发送"},
        {"111", "系统暂定发送"}, {"120", "系统升级"},
    };
    for (const auto& [code, text] : codes)
        if (reply == code) return text;
    return std::nullopt;
}

std::optional<QString> passwordMessage(const QString& reply) {
    if (reply.startsWith(QStringLiteral("100"))) return QStringLiteral("修改成功。");
    if (reply.startsWith(QStringLiteral("101"))) return kAuthFailed;
    return std::nullopt;
}

// Each pass takes one item, then at most one "|" with the blanks around it. An unquoted item may
// be empty, so "a||b" gives "a", "" and "b", while "a b" gives just two items. The loop always
// advances: an empty unquoted item can only stand before a "|", which is then consumed.
QStringList splitItems(const QString& text) {
    QStringList items;
    const auto blank = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; };
    int i = 0;
    const int n = int(text.size());
    while (i < n && blank(text[i])) ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            // Blanks and "|" are ordinary characters in here. A missing closing quote lets the
            // item run to the end of the text.
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < n && text[i] != QLatin1Char('|') && !blank(text[i])) item += text[i++];
        }
        items << item;
        while (i < n && blank(text[i])) ++i;
        if (i < n && text[i] == QLatin1Char('|')) {
            if (i + 1 == n) items << QString();  // a trailing "|" ends with an empty item
            ++i;
            while (i < n && blank(text[i])) ++i;
        }
    }
    return items;
}

// A blank answer means there is nothing new. An answer that is neither blank nor starts with 100
// or 101 keeps Kind::Other with an empty message, so the caller must test kind before showing
// anything.
RepliesAnswer readReplies(const QString& reply) {
    RepliesAnswer a;
    if (reply.startsWith(QStringLiteral("100"))) {
        a.kind = RepliesAnswer::Kind::NewReplies;
        // The payload lies between the first six characters and the last one. An answer of seven
        // characters or fewer has none, and the guard keeps the length given to mid() from going
        // negative.
        const QString r = reply.size() > 7 ? reply.mid(6, reply.size() - 7) : QString();
        a.message = QStringLiteral("收到新的回复：") + r + QStringLiteral(",点击确定查看回复记录。");
        const QStringList items = splitItems(r);
        for (int i = 0; i < items.size() - 5; i += 4) a.records.append({items[i], items[i + 2], items[i + 4]});
    } else if (reply.startsWith(QStringLiteral("101"))) {
        a.kind = RepliesAnswer::Kind::AuthFailed;
        a.message = kAuthFailed;
    } else if (reply.trimmed().isEmpty()) {
        a.kind = RepliesAnswer::Kind::NoReplies;
        a.message = QStringLiteral("没有新的回复记录,点击确定查看回复记录。");
    }
    return a;
}

Recipients cleanRecipients(const QString& text) {
    QString t = text;
    for (const QString& sep : {QStringLiteral("，"), QStringLiteral("；"), QStringLiteral(";"), QStringLiteral(" "),
                               QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("|"), QStringLiteral("\\"),
                               QStringLiteral("、")})
        t.replace(sep, QStringLiteral(","));
    // Numbers pasted one per line are separated as well.
    t.replace(QLatin1Char('\r'), QLatin1Char(',')).replace(QLatin1Char('\n'), QLatin1Char(','));
    // Runs of separators leave empty entries behind, which fail the leading "1" test and vanish.
    // The length is counted in GBK bytes, so a full-width character counts as two. Duplicates are
    // kept and counted.
    QStringList kept;
    for (const QString& e : t.split(QLatin1Char(',')))
        if (e.startsWith(QLatin1Char('1')) && Gbk::byteLength(e) == 11) kept << e;
    Recipients r;
    r.text = kept.join(QLatin1Char(','));
    r.count = int(kept.size());
    return r;
}

QString folder() { return appPath(QStringLiteral("smsdata")); }

bool ensureFolder() { return QDir().mkpath(folder()); }

// Year first and zero-padded, so sorting the names also sorts the days.
QString logFile(const QDate& day) { return folder() + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"); }

QString inboxFile() { return folder() + QStringLiteral("/msg.txt"); }

QString retiredSettingsFile() { return folder() + QStringLiteral("/smsset.ini"); }

namespace {
// Reads the file when it exists, appends the lines and writes it back; an existing file that cannot
// be read is left alone rather than overwritten.
bool appendLines(const QString& file, const QStringList& add) {
    if (!ensureFolder()) return false;
    QStringList lines;
    if (QFileInfo::exists(file)) {
        bool ok = false;
        lines = Gbk::readLines(file, &ok);
        if (!ok) return false;
    }
    for (const QString& a : add) {
        QString t = a;
        // "\r\n" must be replaced before the lone "\r", or one Windows line break would become
        // two. Afterwards a multi-line message is stored as several lines rather than one entry
        // with breaks inside.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines << t.split(QLatin1Char('\n'));
    }
    return Gbk::writeLines(file, lines);
}
}  // namespace

// The file is chosen by the date in "at", not by the clock at writing time, so a message sent just
// before midnight stays in its own day's log.
bool appendSendLog(const QDateTime& at, const QString& recipients, const QString& message) {
    return appendLines(logFile(at.date()), {at.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + recipients,
                                            QStringLiteral("内容:") + message});
}

// An existing inbox is left as it is. Call this before appendInbox(), which would otherwise create
// the file without its title line.
bool ensureInbox() {
    if (QFileInfo::exists(inboxFile())) return true;
    return ensureFolder() && Gbk::writeLines(inboxFile(), {QStringLiteral("收件箱")});
}

bool appendInbox(const ReplyRecord& r) {
    return appendLines(inboxFile(), {QStringLiteral("手机号:") + r.mobile + QStringLiteral(" 时间:") + r.time,
                                     QStringLiteral("内  容:") + r.text});
}

QStringList logFileNames() {
    QStringList names;
    for (const QString& p : GetAllFile(folder(), QStringLiteral(".txt"))) {
        const QString name = QFileInfo(p).fileName();
        // The inbox shares the folder and the extension with the logs; case is ignored because
        // Windows file names do not distinguish it.
        if (name.compare(QStringLiteral("msg.txt"), Qt::CaseInsensitive) != 0) names << name;
    }
    return names;
}

Account load(const Db& db) {
    Account a;
    a.uid = Settings::read(db, kAccountKey);
    a.mobiles = Settings::read(db, kMobilesKey);
    a.content = Settings::read(db, kContentKey);
    const QString stored = Settings::read(db, kPasswordKey);
    if (stored.isEmpty()) return a;
    if (Secret::isProtected(stored)) {
        // Protected under another user's key: the box stays empty and the user types it again.
        a.password = Secret::unprotect(stored).value_or(QString());
    } else {
        // A clear password from an older installation: taken over once, stored protected from now on.
        a.password = stored;
        const QString sealed = Secret::protect(stored);
        // When protecting fails the row keeps its clear text, and the caller still gets a usable
        // password.
        if (!sealed.isEmpty())
            db.update(QStringLiteral("UPDATE 缺省值设定表 SET 默认值=:v where 类别=:k"),
                      {{QStringLiteral("v"), sealed}, {QStringLiteral("k"), kPasswordKey}});
    }
    return a;
}

// An empty password is no error: it skips the protection and is stored as empty, replacing the
// earlier one.
QString save(const Db& db, const Account& a) {
    QString sealed;
    if (!a.password.isEmpty()) {
        QString why;
        sealed = Secret::protect(a.password, &why);
        if (sealed.isEmpty()) return QStringLiteral("密码无法加密保存，设置没有保存，原来的密码不变。\n") + why;
    }
    // Opened only after the password has been protected, so the early return above leaves every
    // row untouched. A write that throws skips commit().
    Db::Transaction t(db);
    Settings::write(db, kAccountKey, a.uid);
    Settings::write(db, kPasswordKey, sealed);
    Settings::write(db, kMobilesKey, a.mobiles);
    Settings::write(db, kContentKey, a.content);
    t.commit();
    return {};
}

}  // namespace Sms
