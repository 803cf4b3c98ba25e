/*
 * Prepares the shop's requests and turns its XML replies into rows for the trade list, leaving the
 * sending to the caller. Checked settings give the sign-in address, sessionFrom takes the session
 * key from the landing address, and request signs the fields that soldTrades, fullTrade and
 * shipping put together. A reply is parsed into a small node tree, which readSoldTrades reads
 * partly by name and partly by position. Its rows go through fillTradeList into a table that
 * defineTradeList must have set up first. Combined trades are marked only by the tid text of their
 * order rows, which tradeRows uses to find them again.
 */
#include "backoffice/sales/shopapi.h"

#include <QSettings>
#include <QStringList>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>

#include "common/dbini.h"
#include "common/md5.h"
#include "common/utils.h"
#include "platform/secret.h"
#include "platform/ui/memtable.h"

namespace ShopApi {

// ---------------------------------------------------------------- settings

namespace {
// Needs an http or https scheme and a host, so a bare host name is refused. The text is trimmed
// here only for the check.
bool isWebAddress(const QString& text) {
    const QUrl u(text.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
}  // namespace

// The settings are returned even when problem is set, so a caller has to look at problem before
// using them.
SettingsRead readSettings() {
    SettingsRead out;
    Settings& s = out.settings;
    // Keys the file does not have yet are written empty: the installer fills them in.
    {
        // The missing keys are gathered first and written after the inner block, when the
        // QSettings reader has been destroyed, so the file is not changed under an open reader.
        // The test is contains, so a key that is present but empty is not written again.
        QStringList missing;
        {
            DbIni::ensure();
            const QSettings file(DbIni::path(), QSettings::IniFormat);
            for (const char* k : {kAppKey, kAppSecret, kAuthUrl, kApiUrl, kCallbackUrl})
                if (!file.contains(QString::fromLatin1(k))) missing << QString::fromLatin1(k);
        }
        for (const QString& k : missing) DbIni::setValue(k.toLatin1().constData(), QString());
    }
    s.appKey = DbIni::value(kAppKey).trimmed();
    s.authUrl = DbIni::value(kAuthUrl).trimmed();
    s.apiUrl = DbIni::value(kApiUrl).trimmed();
    s.callbackUrl = DbIni::value(kCallbackUrl).trimmed();
    const QString stored = DbIni::value(kAppSecret).trimmed();
    if (Secret::isProtected(stored)) {
        if (const auto clear = Secret::unprotect(stored)) s.appSecret = *clear;
        else out.problem = QStringLiteral("网店接口的应用密钥无法读取，请联系软件客服重新设置。");
    } else if (!stored.isEmpty()) {
        // An older file holds the secret in clear: it is kept protected from now on.
        s.appSecret = stored;
        // Left in clear while it cannot be protected: taken over at a later read.
        const QString sealed = Secret::protect(stored);
        if (!sealed.isEmpty()) DbIni::setValue(kAppSecret, sealed);
    }
    // Returns before the checks below, which would otherwise replace the message about an
    // unreadable secret with the one about a secret that is not set: appSecret is empty in both
    // cases.
    if (!out.problem.isEmpty()) return out;
    if (s.appKey.isEmpty() || s.appSecret.isEmpty())
        out.problem = QStringLiteral("网店接口的应用密钥没有设置，请联系软件客服。");
    else if (!isWebAddress(s.authUrl) || !isWebAddress(s.apiUrl) || !isWebAddress(s.callbackUrl))
        out.problem = QStringLiteral("网店接口的地址没有设置或不正确，请联系软件客服。");
    return out;
}

// The secret is protected before the first setValue, so a failure there leaves all five stored
// values as they were. An empty secret skips the protection and is stored as an empty value.
QString writeSettings(const Settings& s) {
    QString sealed;
    if (!s.appSecret.isEmpty()) {
        QString why;
        sealed = Secret::protect(s.appSecret, &why);
        if (sealed.isEmpty()) return QStringLiteral("网店接口的应用密钥无法加密保存，设置没有保存，原来的密钥不变。\n") + why;
    }
    DbIni::setValue(kAppKey, s.appKey);
    DbIni::setValue(kAppSecret, sealed);
    DbIni::setValue(kAuthUrl, s.authUrl);
    DbIni::setValue(kApiUrl, s.apiUrl);
    DbIni::setValue(kCallbackUrl, s.callbackUrl);
    return {};
}

QUrl authorizationUrl(const Settings& s) {
    QUrl url(s.authUrl);
    QUrlQuery q(url);
    // An appkey already in the configured address is dropped first, so the parameter is not sent
    // twice. The address's other query items stay.
    q.removeAllQueryItems(QStringLiteral("appkey"));
    q.addQueryItem(QStringLiteral("appkey"), s.appKey);
    url.setQuery(q);
    return url;
}

std::optional<QString> sessionFrom(const QString& location, const QString& callbackUrl) {
    // The test for an empty callback address is needed because every text starts with the empty
    // one, so any page would count as the landing page.
    if (callbackUrl.isEmpty() || !location.startsWith(callbackUrl)) return std::nullopt;
    const QString key = QStringLiteral("top_session");
    const QUrl url(location);
    // The query is searched before the fragment. Both are handed over still encoded, so that a %26
    // inside a value is not taken for a separator; decoding happens once the value has been cut
    // out.
    for (const QString& part : {url.query(QUrl::FullyEncoded), url.fragment(QUrl::FullyEncoded)}) {
        const QUrlQuery q(part);
        if (q.hasQueryItem(key)) return q.queryItemValue(key, QUrl::FullyDecoded).left(255);
    }
    // The callback was reached without a key: an empty text, which callers must tell apart from
    // nullopt.
    return QString();
}

// ---------------------------------------------------------------- requests

QString methodName(Method m) {
    switch (m) {
    case Method::SoldTrades: return QStringLiteral("taobao.trades.sold.get");
    case Method::FullTrade: return QStringLiteral("taobao.trade.fullinfo.get");
    case Method::Shipping: return QStringLiteral("taobao.logistics.offline.send");
    }
    return {};
}

// Worked example: with the secret "s" and the fields b=2 and a=1, the hashed text is "sa1b2s". An
// entry named "sign" is left out, since a signature cannot cover itself. The sort is stable, so
// fields with equal names keep their given order.
QString sign(const Http::Fields& params, const QString& secret) {
    Http::Fields sorted;
    for (const auto& p : params)
        if (p.first != QLatin1String("sign")) sorted.append(p);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QString text = secret;
    for (const auto& [name, value] : sorted) text += name + value;
    text += secret;
    return Md5ToHex(Md5OfText(text)).toUpper();
}

Http::Fields request(const Settings& s, const QString& session, const QString& timestamp, Method m,
                     const Http::Fields& own) {
    Http::Fields f = {{QStringLiteral("app_key"), s.appKey},     {QStringLiteral("method"), methodName(m)},
                      {QStringLiteral("format"), QStringLiteral("xml")}, {QStringLiteral("v"), QStringLiteral("2.0")},
                      {QStringLiteral("sign_method"), QStringLiteral("md5")}, {QStringLiteral("session"), session},
                      {QStringLiteral("timestamp"), timestamp}};
    // The signature is taken over the common and the own fields together, before sign itself is
    // added. The order in which the fields are sent does not affect it, because sign works on a
    // sorted copy.
    Http::Fields all = f + own;
    f.append({QStringLiteral("sign"), sign(all, s.appSecret)});
    return f + own;
}

Http::Fields soldTrades(const Settings& s, const QString& session, const QString& timestamp, const QString& status) {
    return request(s, session, timestamp, Method::SoldTrades,
                   {{QStringLiteral("fields"), kSoldTradesFields}, {QStringLiteral("status"), status}});
}

Http::Fields fullTrade(const Settings& s, const QString& session, const QString& timestamp, const QString& tid) {
    return request(s, session, timestamp, Method::FullTrade,
                   {{QStringLiteral("fields"), QStringLiteral("orders.outer_iid")}, {QStringLiteral("tid"), tid}});
}

Http::Fields shipping(const Settings& s, const QString& session, const QString& timestamp, const QString& tid,
                      const QString& courierCode, const QString& waybill) {
    return request(s, session, timestamp, Method::Shipping,
                   {{QStringLiteral("tid"), tid},
                    {QStringLiteral("company_code"), courierCode},
                    {QStringLiteral("out_sid"), waybill}});
}

const QList<Courier>& couriers() {
    // The position in this list is the key: position 0 gives "SF" and 14 gives "OTHER". An entry
    // put in the middle shifts the codes of all later positions, so the courier box has to keep
    // the same order. The list is static, so the returned reference stays valid.
    static const QList<Courier> c = {
        {QStringLiteral("顺丰快递"), QStringLiteral("SF")},    {QStringLiteral("宅急送"), QStringLiteral("ZJS")},
        {QStringLiteral("邮政平邮"), QStringLiteral("POST")},  {QStringLiteral("邮政EMS"), QStringLiteral("EMS")},
        {QStringLiteral("申通快递"), QStringLiteral("STO")},   {QStringLiteral("圆通快递"), QStringLiteral("YTO")},
        {QStringLiteral("中通快递"), QStringLiteral("ZTO")},   {QStringLiteral("韵达快递"), QStringLiteral("YUNDA")},
        {QStringLiteral("天天快递"), QStringLiteral("TTKDEX")}, {QStringLiteral("汇通快运"), QStringLiteral("HTKY")},
        {QStringLiteral("烽火通信"), QStringLiteral("DDS")},   {QStringLiteral("全一快递"), QStringLiteral("APEX")},
        {QStringLiteral("龙邦物流"), QStringLiteral("LBEX")},  {QStringLiteral("联邦物流"), QStringLiteral("FEDEX")},
        {QStringLiteral("其他"), QStringLiteral("OTHER")},
    };
    return c;
}

QString courierCode(int position) {
    return position >= 0 && position < couriers().size() ? couriers().at(position).code : QString();
}

// ---------------------------------------------------------------- reading the replies

namespace {

// The reply as a tree of nodes, as the platform's replies were read: text that is only blanks
// between elements is no node; every other text, comment and instruction is.
struct Node {
    enum Kind { Element, Text, CData, Comment, Instruction };
    Kind kind = Element;
    QString name;
    QString text;  // Text: as escaped in XML; CData, Comment, Instruction: their content
    bool attributes = false;
    // Children stay in document order, which the lookups by position depend on.
    QList<std::shared_ptr<Node>> children;
};
using NodeP = std::shared_ptr<Node>;

QString escaped(QString s) {
    // The ampersand has to go first. Replaced last, it would also hit the ones just written,
    // turning "<" into "&amp;lt;".
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return s;
}

// When ok is false, error and code say why, and the tree may hold only what was read before the
// failure.
struct Document {
    int topLevel = 0;  // declaration, comments, instructions and the root element
    NodeP root;
    bool ok = true;
    QString error;
    int code = 0;
};

QString parseErrorText(const QXmlStreamReader& r) {
    QString what;
    switch (r.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError: what = QStringLiteral("数据不完整"); break;
    case QXmlStreamReader::NotWellFormedError: what = QStringLiteral("格式不正确"); break;
    case QXmlStreamReader::UnexpectedElementError: what = QStringLiteral("出现了不应有的元素"); break;
    default: what = QStringLiteral("无法读取"); break;
    }
    return what + QStringLiteral("（第%1行第%2列）").arg(r.lineNumber()).arg(r.columnNumber());
}

// Builds the tree in one pass. stack holds the elements still open, and a new node becomes a child
// of the last one. Outside the root nothing but the first element is kept; the rest is only
// counted.
Document parse(const QString& text) {
    Document d;
    QXmlStreamReader r(text);
    QList<NodeP> stack;
    QString pending;  // text between two markups, gathered whole before it is judged
    bool hasPending = false;
    auto add = [&](const NodeP& n) {
        if (stack.isEmpty()) {
            ++d.topLevel;
            if (n->kind == Node::Element && !d.root) d.root = n;
        } else {
            stack.last()->children.append(n);
        }
    };
    auto flush = [&] {
        // hasPending keeps markup that directly follows other markup from making an empty text
        // node.
        if (!hasPending) return;
        hasPending = false;
        // Only the test is trimmed: a line break with indentation between two tags makes no node,
        // while " a " is kept with its blanks. Text outside the root is dropped and not counted in
        // topLevel.
        if (pending.trimmed().isEmpty() || stack.isEmpty()) {
            pending.clear();
            return;
        }
        auto n = std::make_shared<Node>();
        n->kind = Node::Text;
        n->text = escaped(pending);
        pending.clear();
        add(n);
    };
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        // CDATA also arrives as Characters, but gets its own node below, so that its content is
        // kept unescaped.
        if (t == QXmlStreamReader::Characters && !r.isCDATA()) {
            pending += r.text();
            hasPending = true;
            continue;
        }
        // The gathered text is closed before the markup that ended it is handled. Done later, the
        // text would land behind the following node or inside the wrong element.
        flush();
        switch (t) {
        case QXmlStreamReader::StartDocument:
            // StartDocument is also reported for a text without a declaration; only a declaration
            // carries a version. So a declaration with a root counts 2, and a bare root counts 1.
            if (!r.documentVersion().isEmpty()) ++d.topLevel;
            break;
        case QXmlStreamReader::StartElement: {
            auto n = std::make_shared<Node>();
            n->name = r.name().toString();
            // QXmlStreamReader reports namespace declarations apart from the attributes, so both
            // are asked.
            n->attributes = !r.attributes().isEmpty() || !r.namespaceDeclarations().isEmpty();
            // Added to its parent before it is pushed; the other way round the element would
            // become its own child.
            add(n);
            stack.append(n);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.isEmpty()) stack.removeLast();
            break;
        case QXmlStreamReader::Characters: {  // CDATA
            auto n = std::make_shared<Node>();
            n->kind = Node::CData;
            n->text = r.text().toString();
            add(n);
            break;
        }
        case QXmlStreamReader::Comment: {
            auto n = std::make_shared<Node>();
            n->kind = Node::Comment;
            n->text = r.text().toString();
            add(n);
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            auto n = std::make_shared<Node>();
            n->kind = Node::Instruction;
            n->name = r.processingInstructionTarget().toString();
            n->text = r.processingInstructionData().toString();
            add(n);
            break;
        }
        case QXmlStreamReader::DTD:
            if (stack.isEmpty()) ++d.topLevel;
            break;
        default: break;
        }
    }
    if (r.hasError()) {
        d.ok = false;
        d.error = parseErrorText(r);
        d.code = int(r.error());
    } else if (!d.root) {
        d.ok = false;
        d.error = QStringLiteral("数据不完整");
        d.code = int(QXmlStreamReader::PrematureEndOfDocumentError);
    }
    return d;
}

// The node's text: its own for a text, all the texts under it for an element.
QString textOf(const NodeP& n) {
    // A missing node reads as empty text, so the chained lookups in readSoldTrades need no check
    // at each step.
    if (!n) return {};
    switch (n->kind) {
    case Node::Text:
    case Node::CData: return n->text;
    case Node::Element: {
        QString s;
        for (const NodeP& c : n->children) {
            if (c->kind == Node::Element || c->kind == Node::Text || c->kind == Node::CData) s += textOf(c);
        }
        return s;
    }
    default: return n->text;
    }
}

// The node written out as XML text; only what "<title>" could match matters, so attributes stand as
// one mark.
QString xmlOf(const NodeP& n) {
    // Works on the escaped text, so a "<title>" typed inside a text node appears as
    // "&lt;title&gt;" and is not counted as an element.
    switch (n->kind) {
    case Node::Text: return n->text;
    case Node::CData: return QStringLiteral("<![CDATA[") + n->text + QStringLiteral("]]>");
    case Node::Comment: return QStringLiteral("<!--") + n->text + QStringLiteral("-->");
    case Node::Instruction: return QStringLiteral("<?") + n->name + QLatin1Char(' ') + n->text + QStringLiteral("?>");
    case Node::Element: {
        // The mark stands inside the tag, so a title element with attributes is written "<title
        // …>" and does not match "<title>".
        QString s = QLatin1Char('<') + n->name + (n->attributes ? QStringLiteral(" …") : QString()) + QLatin1Char('>');
        for (const NodeP& c : n->children) s += xmlOf(c);
        return s + QStringLiteral("</") + n->name + QLatin1Char('>');
    }
    }
    return {};
}

// Counts nodes of every kind, unlike childElement. With the children text, A, B, position 1 is A
// here and B there. An index outside the list gives null.
NodeP child(const NodeP& n, int i) {
    return n && i >= 0 && i < n->children.size() ? n->children.at(i) : nullptr;
}
NodeP childElement(const NodeP& n, int i) {
    if (!n) return nullptr;
    // i goes down only at elements, because the test of the kind comes first in the condition.
    for (const NodeP& c : n->children)
        if (c->kind == Node::Element && i-- == 0) return c;
    return nullptr;
}
// Looks at direct children only and takes the first match, so an equal name deeper down is not
// found.
NodeP named(const NodeP& n, const QString& name) {
    if (!n) return nullptr;
    for (const NodeP& c : n->children)
        if (c->kind == Node::Element && c->name == name) return c;
    return nullptr;
}
QString namedText(const NodeP& n, const char* name) { return textOf(named(n, QString::fromLatin1(name))); }

// Texts of the platform's error reply, by name.
struct ErrorReply {
    QString code, msg, subCode, subMsg;
};
// The root's name alone decides. A reply that could not be parsed gives nullopt too.
std::optional<ErrorReply> errorReply(const Document& d) {
    if (!d.ok || !d.root || d.root->name != QLatin1String("error_response")) return std::nullopt;
    return ErrorReply{namedText(d.root, "code"), namedText(d.root, "msg"), namedText(d.root, "sub_code"),
                      namedText(d.root, "sub_msg")};
}

QString errorText(const ErrorReply& e) {
    QString what;
    // A code that is not a number becomes 0 and falls to the default, so the message is built
    // without the advice line.
    const int code = e.code.toInt();
    switch (code) {
    case 7: what = QStringLiteral("调用次数超过限制，请稍后再试。"); break;
    case 25: what = QStringLiteral("请求的签名无效，请联系软件客服检查网店接口设置。"); break;
    case 26:
    case 27: what = QStringLiteral("淘宝授权已失效，请重新点击[1.登录淘宝]登录授权。"); break;
    case 28:
    case 29: what = QStringLiteral("网店接口的应用密钥无效，请联系软件客服。"); break;
    case 31:
    case 32: what = QStringLiteral("电脑的时间不正确，请校对时间后再试。"); break;
    default: break;
    }
    QString detail = e.msg;
    // The colon is put in only when both parts exist. Code 7 with "a" and "b" reads
    // "淘宝网店返回错误（代码：7） a：b", with the advice on the next line.
    if (!e.subMsg.isEmpty()) detail += (detail.isEmpty() ? QString() : QStringLiteral("：")) + e.subMsg;
    QString text = QStringLiteral("淘宝网店返回错误（代码：") + e.code + QStringLiteral("）");
    if (!detail.isEmpty()) text += QLatin1Char(' ') + detail;
    if (!what.isEmpty()) text += QLatin1Char('\n') + what;
    return text;
}

}  // namespace

// nullopt does not mean that the request succeeded: a reply that is not well-formed gives it as
// well.
std::optional<QString> errorMessage(const QString& reply) {
    const Document d = parse(reply);
    if (const auto e = errorReply(d)) return errorText(*e);
    return std::nullopt;
}

// Turns 0 into "  <1>". The two leading blanks and the bracket are what isOrderRow tests, so the
// two functions must change together.
QString orderPosition(int j) { return QStringLiteral("  <%1>").arg(j + 1); }
bool isOrderRow(const QString& tid) { return tid.startsWith(QStringLiteral("  <")); }

// The checks run from the least readable reply to the most: not well-formed, too few top-level
// nodes, an error reply, too short, no list. Only what passes all of them is read for trades.
SoldTradesReply readSoldTrades(const QString& reply) {
    SoldTradesReply out;
    const Document d = parse(reply);
    if (!d.ok) {
        out.kind = SoldTradesReply::Kind::ParseError;
        out.message = QStringLiteral("XML导入失败: ") + d.error + QStringLiteral(": ") + QString::number(d.code);
        return out;
    }
    if (d.topLevel < 2) {
        out.kind = SoldTradesReply::Kind::Unchanged;
        return out;
    }
    // An error reply is said as such, however short, and the list stays as it was.
    if (const auto e = errorReply(d)) {
        out.kind = SoldTradesReply::Kind::Error;
        out.message = errorText(*e);
        return out;
    }
    // Set before the early returns below, so a short reply or one without a list element empties
    // the list. It becomes Trades at the end only if a row was added.
    out.kind = SoldTradesReply::Kind::NoTrades;
    if (reply.size() < 160) return out;
    // The list must be the root's very first node; a comment standing there would be read as no
    // trades.
    const NodeP list = child(d.root, 0);
    if (!list || list->kind != Node::Element) return out;
    for (const NodeP& t : list->children) {
        if (t->kind != Node::Element) continue;
        TradeRow row;
        row.tid = namedText(t, "tid");
        row.buyer_nick = namedText(t, "buyer_nick");
        // The number of title elements anywhere in the trade decides the layout: 0 or 1 is a plain
        // trade in one row, 2 or more a combined trade with a row of its own and one row per
        // title.
        const int n = int(xmlOf(t).count(QStringLiteral("<title>")));
        if (n < 2) {
            // Plain trade: the order is the first node of the trade's third child element. Title
            // and price come from that order, num and payment from the trade itself, and the
            // product code is the order's second child element whatever its name.
            const NodeP o = child(childElement(t, 2), 0);
            row.title = namedText(o, "title");
            row.num = namedText(t, "num");
            row.payment = namedText(t, "payment");
            row.danjia = namedText(o, "price");
            row.pay_time = namedText(t, "pay_time");
            row.product_code = textOf(childElement(o, 1));
            out.rows.append(row);
            continue;
        }
        // The trade's own row goes in before its order rows, because tradeRows walks upwards from
        // an order row to find it. Its num and danjia stay empty.
        row.title = QStringLiteral(" =组合= ");
        row.pay_time = QStringLiteral("组合套餐无时间");
        row.payment = namedText(t, "payment");
        out.rows.append(row);
        const NodeP orders = childElement(t, 1);
        // n is the count of titles, not of child nodes. Where no order stands at position j, the
        // lookups give null and the row carries only its tid mark.
        for (int j = 0; j < n; ++j) {
            const NodeP o = child(orders, j);
            TradeRow r;
            r.tid = orderPosition(j);
            // In a combined trade the order's values are taken by node position: 0 is the number,
            // 1 the price and 3 the title. Another order or choice of requested fields could move
            // them.
            r.title = textOf(child(o, 3));
            r.num = textOf(child(o, 0));
            const QString price = textOf(child(o, 1));
            // A price that fails the test leaves danjia empty.
            if (Is_Number(price)) r.danjia = price;
            out.rows.append(r);
        }
    }
    if (!out.rows.isEmpty()) out.kind = SoldTradesReply::Kind::Trades;
    return out;
}

// ---------------------------------------------------------------- the trade list

void defineTradeList(MemTable& t) {
    t.reset();
    // The names are shared with fillTradeList, and "tid" also with tradeRows, so a rename has to
    // be made in all of them. yunfei and the receiver fields are defined here but not set by
    // fillTradeList.
    const struct {
        const char* name;
        QMetaType::Type type;
        int size;
    } fields[] = {
        {"buyer_nick", QMetaType::QString, 22},       {"tid", QMetaType::QString, 20},
        {"title", QMetaType::QString, 99},            {"yunfei", QMetaType::Double, 0},
        {"danjia", QMetaType::Double, 0},             {"num", QMetaType::Double, 0},
        {"payment", QMetaType::Double, 0},            {"pay_time", QMetaType::QString, 20},
        {"receiver_name", QMetaType::QString, 22},    {"receiver_state", QMetaType::QString, 22},
        {"receiver_city", QMetaType::QString, 22},    {"receiver_district", QMetaType::QString, 22},
        {"receiver_address", QMetaType::QString, 99}, {"receiver_mobile", QMetaType::QString, 33},
        {"receiver_phone", QMetaType::QString, 33},   {"product_code", QMetaType::QString, 20},
    };
    for (const auto& f : fields) t.addField(QString::fromLatin1(f.name), f.type, f.size);
}

void fillTradeList(MemTable& t, const QList<TradeRow>& rows) {
    t.clear();
    for (const TradeRow& r : rows) {
        const int i = t.append();
        // The pointers refer to the row of this turn of the loop, so no text is copied to build
        // the table.
        const std::pair<const char*, const QString*> values[] = {
            {"buyer_nick", &r.buyer_nick}, {"tid", &r.tid},         {"title", &r.title},
            {"num", &r.num},               {"payment", &r.payment}, {"danjia", &r.danjia},
            {"pay_time", &r.pay_time},     {"product_code", &r.product_code},
        };
        // A value that does not fit its field's type leaves the field empty.
        for (const auto& [field, value] : values) t.setValue(i, QString::fromLatin1(field), *value);
        t.post(i);
    }
}

// For the rows trade A, "  <1>", "  <2>", trade B, asking for row 2 walks up to 0 and gives 0, 1,
// 2; asking for row 3 gives only 3. The walk stops at row 0 whatever its tid.
QList<int> tradeRows(const MemTable& t, int row) {
    if (row < 0 || row >= t.count()) return {};
    const int tid = t.fieldIndex(QStringLiteral("tid"));
    auto orderRow = [&](int r) { return isOrderRow(t.value(r, tid).toString()); };
    int first = row;
    while (first > 0 && orderRow(first)) --first;
    QList<int> out{first};
    // Ends at the first row without the mark, which belongs to the next trade.
    for (int r = first + 1; r < t.count() && orderRow(r); ++r) out.append(r);
    return out;
}

}  // namespace ShopApi
