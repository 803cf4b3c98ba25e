// Rounding worked out in the program must give the file engine's own round(x, d) bit for bit: the
// reports that group and round in the program show what the engine's statement showed.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "common/enginevalues.h"
#include "common/sqlitestatement.h"

namespace {

std::uint64_t bitsOf(double x) {
    std::uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

TEST(EngineValuesTest, FileRoundIsTheEnginesRound) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    std::vector<double> values = {0.0, -0.0, 0.005, -0.005, 0.015, 1.005, 1.015, 2.675, 1.115, 10.345, 0.125, 8.345,
                                  1234.565, 0.995, 0.00005, 0.00015, 1.00005, 2.67455, 99999999.995, 4503599627370495.5,
                                  4503599627370497.0, 1e15 + 0.005, 123456789012.345, 1e-20, -1e-20, 5e-3, 4.9999999999999996e-3,
                                  1e300, -1e300};
    // Every cent's half up to 2,000 and every half of the fourth decimal up to 20, both signs,
    // as sums of money and averages land on them.
    for (int k = 0; k < 200000; ++k) values.push_back(k / 100.0 + 0.005), values.push_back(-(k / 100.0 + 0.005));
    for (int k = 0; k < 200000; ++k) values.push_back(k / 10000.0 + 0.00005);
    // Halves of large amounts, where the engine's printf stops nudging its rounder up.
    for (int k = 0; k < 100000; ++k) {
        const double whole = std::ldexp(1.0, 30 + k % 12) + k * 977.0;
        values.push_back(whole + 0.005), values.push_back(whole + 0.00005), values.push_back(whole + 0.015);
    }
    // Averages: a sum over a quantity.
    std::mt19937_64 random(20261218);
    std::uniform_int_distribution<int> cents(1, 5000000), counts(1, 997);
    for (int i = 0; i < 200000; ++i) values.push_back(cents(random) / 100.0 / counts(random));
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    for (int i = 0; i < 100000; ++i) values.push_back(any(random));

    Sqlite::Statement st(h, "SELECT round(?1, ?2)");
    int differ = 0;
    for (const int decimals : {2, 4}) {
        for (const double x : values) {
            st.bind(1, x);
            st.bind(2, sqlite3_int64(decimals));
            ASSERT_TRUE(st.step());
            const double engine = st.real(0);
            st.reset();
            const double ours = EngineValues::fileRound(x, decimals);
            if (bitsOf(ours) != bitsOf(engine) && !(ours == 0 && engine == 0) && differ++ < 10)
                ADD_FAILURE() << "round(" << std::hexfloat << x << ", " << decimals << "): engine " << engine << ", ours " << ours;
        }
    }
    EXPECT_EQ(differ, 0);
    st.finalize();
    sqlite3_close(h);
}

}  // namespace
