#pragma once
// Trading partners over the benchmark shop: 4,500 customers and 500 suppliers, the shop's sales
// and purchase lines spread over them by document, 200,000 payment rows and 20,000 points rows.
// Added once to the shop's file (its own marker) after BenchData::openShop.
#include <QString>

namespace PartnerData {
void addPartners();
constexpr int kCustomers = 4500;
constexpr int kSuppliers = 500;
QString customerCode(int i);  // 0 <= i < kCustomers
}  // namespace PartnerData
