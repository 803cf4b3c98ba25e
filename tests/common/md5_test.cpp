#include <gtest/gtest.h>

#include "common/md5.h"

TEST(Md5, DigestsOverGbkBytes) {
    struct Case { const char* text; const char* hex; };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"594", "076a0c97d09cf1a0ec3e19c7f2529f2b"},
        // "中" is the two GBK bytes D6 D0, not its UTF-8 bytes
        {"中", "5301da37e5ffca1823a5cef67488d4bf"},
        {"管理员", "8178134ede762c42e41a7b1695082e28"},
    };
    for (const Case& c : cases) {
        const QByteArray d = Md5OfText(QString::fromUtf8(c.text));
        EXPECT_EQ(d.size(), 16);
        EXPECT_EQ(Md5ToHex(d).toStdString(), c.hex) << c.text;
    }
}
