#pragma once
// 已清款, the one rule for sales and purchase documents alike: whether a document of total T, paid
// P, with the partner's balance B before it (above 0: the partner's money held by the shop) is
// settled. Amounts are compared as stored (four decimals), so 0.1 + 0.2 pays 0.3.
// The cash desk's own payment decisions (what it records as paid) stay in cashdesk/checkout.
namespace Documents {

// The rules in order, each applicable one overriding the last:
//   1. P >= T;  2. with T < 0: P <= T;  3. B > 0, T < B and P >= 0: settled;
//   4./5. B and P together make T: settled.
bool settled(double total, double paid, double balance);

}  // namespace Documents
