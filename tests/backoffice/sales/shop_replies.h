/*
 * Supplies fixed XML replies, so that reading them can be tested without a connection. The
 * sold-trades reply is a function, because tests swap or drop its XML declaration; most others are
 * constants holding a whole reply on one line. Tests expect exact line and column numbers in parse
 * errors, so changing even a blank in these texts can shift an expected message.
 */
#pragma once
// Replies of the online shop's API as the platform lays them out, for the reading and the window.
#include <QString>

namespace ShopReplies {

// Three trades: a single order, a combined trade of three orders (the last price not a number),
// another single order. Blanks between the elements, as the platform indents.
inline QString threeTrades(const QString& declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) {
    return declaration + QStringLiteral(R"(
<trades_sold_get_response>
  <trades list="true">
    <trade>
      <buyer_nick>tb_小明</buyer_nick>
      <num>2</num>
      <orders list="true">
        <order>
          <num>2</num>
          <outer_iid>A001</outer_iid>
          <price>35.50</price>
          <title>棉袜 &amp; 礼盒</title>
        </order>
      </orders>
      <pay_time>2026-12-16 20:15:00</pay_time>
      <payment>71.00</payment>
      <tid>1001</tid>
    </trade>
    <trade>
      <buyer_nick>tb_阿花</buyer_nick>
      <orders list="true">
        <order><num>1</num><price>12.50</price><outer_iid>B001</outer_iid><title>围巾</title></order>
        <order><num>3</num><price>8</price><outer_iid>B002</outer_iid><title>手套</title></order>
        <order><num>2</num><price>面议</price><outer_iid>B003</outer_iid><title>帽子</title></order>
      </orders>
      <payment>60.50</payment>
      <tid>1002</tid>
    </trade>
    <trade>
      <buyer_nick>tb_老王</buyer_nick>
      <num>1</num>
      <orders list="true"><order><num>1</num><outer_iid>A002</outer_iid><price>99</price><title>毛衣</title></order></orders>
      <pay_time>2026-12-17 08:00:00</pay_time>
      <payment>99.00</payment>
      <tid>1003</tid>
    </trade>
  </trades>
  <total_results>3</total_results>
</trades_sold_get_response>)");
}

// One trade whose buyer has no nick.
inline QString tradeWithoutNick() {
    // Repeats the third trade of threeTrades with its own tid and an empty buyer_nick, and without
    // blanks between the elements.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<trades_sold_get_response><trades list="true"><trade><buyer_nick></buyer_nick><num>1</num><orders list="true"><order><num>1</num><outer_iid>A002</outer_iid><price>99</price><title>毛衣</title></order></orders><pay_time>2026-12-17 08:00:00</pay_time><payment>99.00</payment><tid>2001</tid></trade></trades><total_results>1</total_results></trades_sold_get_response>)");
}

// The trades element is absent altogether, which is a different case from one that is present but
// empty.
inline const QString kNoTrades = QStringLiteral(
    R"(<?xml version="1.0" encoding="utf-8"?><trades_sold_get_response><total_results>0</total_results></trades_sold_get_response>)");
// The root is error_response, which is what marks a reply as an error.
inline const QString kInvalidSession = QStringLiteral(
    R"(<?xml version="1.0" encoding="utf-8"?><error_response><code>27</code><msg>Invalid session</msg></error_response>)");
// The trade element is never closed, so </trades> does not match. It ends at column 38 + 26 + 8 +
// 7 + 9 = 88, the column named in the expected message.
inline const QString kMalformed = QStringLiteral(
    R"(<?xml version="1.0" encoding="utf-8"?><trades_sold_get_response><trades><trade></trades></trades_sold_get_response>)");
inline const QString kShipped = QStringLiteral(
    R"(<?xml version="1.0" encoding="utf-8"?><logistics_offline_send_response><shipping><is_success>true</is_success></shipping></logistics_offline_send_response>)");
// Holds just outer_iid, the one field that ShopApi::fullTrade asks for.
inline const QString kFullTrade = QStringLiteral(
    R"(<?xml version="1.0" encoding="utf-8"?><trade_fullinfo_get_response><trade><orders list="true"><order><outer_iid>B001</outer_iid></order></orders></trade></trade_fullinfo_get_response>)");

}  // namespace ShopReplies
