/*
 * Checks that text is digested over its GBK bytes, and that a new password is accepted exactly
 * when GBK can hold all of it. The first test compares the 16 raw bytes' hex form with fixed
 * values. The second runs the plain yes/no check and the check that also shows a message over the
 * same passwords, then shows with the digest itself why the refusal is needed.
 */
#include <gtest/gtest.h>

#include "common/md5.h"
#include "scriptedmsg.h"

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

TEST(Md5, PasswordsOutsideGbkAreRefusedWhenSet) {
    const QString lone = QStringLiteral("密码") + QChar(0xD83D);  // half of a surrogate pair
    struct Case {
        QString password;
        bool storable;
    };
    const Case cases[] = {
        {QStringLiteral(""), true},
        {QStringLiteral("594"), true},
        {QStringLiteral("管理员密码"), true},
        {QStringLiteral("密码😀"), false},
        {QStringLiteral("𠀀"), false},  // outside GBK's ideographs
        {lone, false},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so texts() is compared with this password's messages alone:
        // none when storable, exactly one when refused.
        ScriptedMsg msg;
        EXPECT_EQ(PasswordStorable(c.password), c.storable) << c.password.toStdString();
        EXPECT_EQ(CheckNewPassword(c.password), c.storable);
        EXPECT_EQ(msg.texts(), c.storable ? QStringList() : QStringList{PasswordNotStorableMessage()});
    }
    // Why: both digest as "密码?".
    EXPECT_EQ(Md5Hex(QStringLiteral("密码😀")), Md5Hex(QStringLiteral("密码😁")));
}
