#pragma once
// The online shop's open API (淘宝) without widgets: the installation's settings in data/db.ini,
// the session key taken from the address the sign-in page lands on, the signed form of each
// request, and the reading of the sold-trades reply into the trade list by position, as the
// platform lays its replies out. Nothing here is stored in the database or written to a log; the
// application secret and the session key never leave memory in clear.
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

#include "platform/http.h"

class MemTable;

namespace ShopApi {

// Keys in data/db.ini. The secret is kept there protected (Secret::protect).
inline constexpr const char* kAppKey = "shop/ShopAppKey";
inline constexpr const char* kAppSecret = "shop/ShopAppSecret";
inline constexpr const char* kAuthUrl = "shop/ShopAuthUrl";
inline constexpr const char* kApiUrl = "shop/ShopApiUrl";
inline constexpr const char* kCallbackUrl = "shop/ShopCallbackUrl";

struct Settings {
    QString appKey;
    QString appSecret;  // in clear, in memory only
    QString authUrl, apiUrl, callbackUrl;
};
struct SettingsRead {
    Settings settings;
    // Empty when the settings can be used; else what to tell staff.
    QString problem;
};
// Reads the five values. Missing keys are written empty so the installer sees where they go; a
// secret still stored in clear is taken over once: the file gets it protected (it stays in clear
// while it cannot be protected).
SettingsRead readSettings();
// Writes the five values, the secret protected, and returns an empty text. When the secret cannot
// be protected nothing is written (the stored secret stays) and the text says why.
[[nodiscard]] QString writeSettings(const Settings& s);

// The sign-in page: the authorisation address with "appkey" set to the application key.
QUrl authorizationUrl(const Settings& s);

// The session key of the address the browser landed on; nullopt when it has not reached the
// callback address. The key is the "top_session" value wherever it stands in the query (or the
// fragment), at most 255 characters; empty when the address carries none.
std::optional<QString> sessionFrom(const QString& location, const QString& callbackUrl);

enum class Method { SoldTrades, FullTrade, Shipping };
QString methodName(Method m);

// The four statuses of the fetch, and the one used when none was chosen.
inline const QString kWaitBuyerPay = QStringLiteral("WAIT_BUYER_PAY");
inline const QString kWaitSellerSend = QStringLiteral("WAIT_SELLER_SEND_GOODS");
inline const QString kWaitBuyerConfirm = QStringLiteral("WAIT_BUYER_CONFIRM_GOODS");
inline const QString kTradeFinished = QStringLiteral("TRADE_FINISHED");

inline const QString kSoldTradesFields =
    QStringLiteral("orders.price,orders.num,orders.title,tid,pay_time,payment,num,buyer_nick,orders.outer_iid");

// The signature: secret, every name directly followed by its value in ascending order of the
// names, secret again; MD5 over the local code page's bytes, 32 upper-case hex digits.
QString sign(const Http::Fields& params, const QString& secret);

// The fields of a request as they are sent: the common parameters (app_key, method, format, v,
// sign_method, session, timestamp, sign) then the method's own; sign covers all the others.
Http::Fields request(const Settings& s, const QString& session, const QString& timestamp, Method m,
                     const Http::Fields& own);
Http::Fields soldTrades(const Settings& s, const QString& session, const QString& timestamp, const QString& status);
Http::Fields fullTrade(const Settings& s, const QString& session, const QString& timestamp, const QString& tid);
Http::Fields shipping(const Settings& s, const QString& session, const QString& timestamp, const QString& tid,
                      const QString& courierCode, const QString& waybill);

// The courier box's entries and the codes sent for them, by position.
struct Courier {
    QString name, code;
};
const QList<Courier>& couriers();
// The code of a list position; empty for none (-1) or a position past the list.
QString courierCode(int position);

// One row of the trade list; numbers as the reply writes them.
struct TradeRow {
    QString buyer_nick, tid, title, num, payment, danjia, pay_time, product_code;
};

struct SoldTradesReply {
    enum class Kind {
        ParseError,  // not XML: message says so, the list stays
        Unchanged,   // fewer than two top-level nodes: nothing to read, the list stays
        Error,       // the platform's error reply: message says what it answered, the list stays
        NoTrades,    // no trade of the chosen status: the list is emptied
        Trades,      // rows to show
    };
    Kind kind = Kind::Unchanged;
    QString message;
    QList<TradeRow> rows;
};
SoldTradesReply readSoldTrades(const QString& reply);

// The platform's error reply (<error_response>) in staff's words; nullopt for any other reply.
std::optional<QString> errorMessage(const QString& reply);

// The tid written on the order rows of a combined trade: "  <1>", "  <2>", ...
QString orderPosition(int j);
bool isOrderRow(const QString& tid);

// The trade list's fields (names, types and widths the window's grid shows).
void defineTradeList(MemTable& t);
// Replaces the rows. Texts longer than their field are cut; a number field stays empty for an
// empty or non-numeric text.
void fillTradeList(MemTable& t, const QList<TradeRow>& rows);
// The rows of the trade a list row belongs to: its trade row and, for a combined trade, the
// order rows under it. Empty when the row is out of range.
QList<int> tradeRows(const MemTable& t, int row);

}  // namespace ShopApi
