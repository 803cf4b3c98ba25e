/*
 * Checks how update packages are read, written, signed and packed. Hand-built tar bytes go into
 * Package::readTar, which answers Ok, Refused or Malformed. Archives from Package::writeTar go to
 * the system's tar and, with a signature from Package::sign, to Package::check; the last test runs
 * the external packing tool and hands its archive and signature to that same check. The trusted
 * key is set through a static call and outlives a test, so it must be set before check is called
 * and cleared at the end, or later tests would verify against it.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "updater/package.h"
#include "updaterfixture.h"

using namespace UpdaterTest;

namespace {

// A tar entry written by hand, so the reader is checked against the format and not against our
// own writer.
QByteArray rawEntry(const QByteArray& name, char type, const QByteArray& data, const QByteArray& prefix = {}) {
    // Starting from zero bytes leaves each field not filled below as NUL. The name is cut at its
    // field's 100 bytes; the prefix is not cut, so callers must keep it within the 155 bytes of
    // its own field.
    QByteArray h(512, '\0');
    memcpy(h.data(), name.constData(), size_t(qMin(100, int(name.size()))));
    memcpy(h.data() + 100, "0000755", 7);
    memcpy(h.data() + 108, "0000000", 7);
    memcpy(h.data() + 116, "0000000", 7);
    // Tar stores numbers as octal text: 700 bytes of data become "00000001274", eleven digits and
    // then the NUL already in the buffer.
    const QByteArray size = QByteArray::number(data.size(), 8).rightJustified(11, '0');
    memcpy(h.data() + 124, size.constData(), 11);
    memcpy(h.data() + 136, "00000000000", 11);
    // The checksum is defined over the header with its own eight bytes taken as blanks, so they
    // must be blank before the sum is made, and all other fields must be in place by then.
    memset(h.data() + 148, ' ', 8);
    h[156] = type;
    if (type == '2' || type == '1') memcpy(h.data() + 157, "/etc/passwd", 11);
    // The literal is split because "\000" would be read as one octal escape; apart, they give
    // "ustar", a NUL and the version "00", eight bytes in all.
    memcpy(h.data() + 257, "ustar\0" "00", 8);
    memcpy(h.data() + 345, prefix.constData(), size_t(prefix.size()));
    unsigned sum = 0;
    for (char c : h) sum += static_cast<unsigned char>(c);
    const QByteArray ck = QByteArray::number(sum, 8).rightJustified(6, '0');
    // Six octal digits go in, then a NUL at 154; the blank left at 155 by the memset completes the
    // field.
    memcpy(h.data() + 148, ck.constData(), 6);
    h[154] = '\0';
    QByteArray out = h + data;
    // Data is padded to whole 512-byte blocks: 700 bytes leave 188 in the last block, so 324 zeros
    // follow. The outer modulo keeps empty data or an exact multiple from gaining a full extra
    // block.
    out += QByteArray(int((512 - data.size() % 512) % 512), '\0');
    return out;
}
// Two zero blocks of 512 bytes mark the end of a tar archive.
const QByteArray kEnd(1024, '\0');

TEST(Package, OnlyPlainFilesWithKnownNamesAreRead) {
    // These two valid entries come before each bad one, so a refusal has to discard what was
    // already read. They also supply the first "Storvane" for the duplicate case.
    const QByteArray good = rawEntry("Storvane", '0', "new back office") + rawEntry("Renwold", '0', "new updater");
    struct Case {
        const char* what;
        QByteArray entry;
        const char* refused;
    };
    // The refused name is the full path as the reader joins it: prefix "../.." and name "Squallet"
    // must come back as "../../Squallet". The link and folder cases use acceptable names, so only
    // their type can be the reason.
    const Case cases[] = {
        {"absolute path", rawEntry("/Storvane", '0', "x"), "/Storvane"},
        {"parent folder", rawEntry("../Storvane", '0', "x"), "../Storvane"},
        {"sub-folder", rawEntry("bin/收银台", '0', "x"), "bin/收银台"},
        {"path in the prefix field", rawEntry("Squallet", '0', "x", "../.."), "../../Squallet"},
        {"symbolic link", rawEntry("收银台", '2', ""), "收银台"},
        {"hard link", rawEntry("Rewinna", '1', ""), "Rewinna"},
        {"folder", rawEntry("Squallet", '5', ""), "Squallet"},
        {"unknown name", rawEntry("libevil.so", '0', "x"), "libevil.so"},
        {"the same name twice", rawEntry("Storvane", '0', "other"), "Storvane"},
        {"data folder", rawEntry("data", '0', "x"), "data"},
    };
    for (const Case& c : cases) {
        const Package::Contents r = Package::readTar(good + c.entry + kEnd);
        EXPECT_EQ(r.status, Package::Contents::Status::Refused) << c.what;
        EXPECT_EQ(r.refused, QString::fromUtf8(c.refused)) << c.what;
        EXPECT_TRUE(r.entries.isEmpty()) << c.what;
    }
    // A NUL type is the old tar mark for a plain file and must be accepted like '0'. The entries
    // keep archive order, which puts this one at index 2.
    const Package::Contents ok =
        Package::readTar(good + rawEntry("收银台", '\0', "till") + rawEntry("updateok.sh", '0', "echo") + kEnd);
    ASSERT_EQ(ok.status, Package::Contents::Status::Ok);
    ASSERT_EQ(ok.entries.size(), 4);
    EXPECT_EQ(ok.entries[2].name, QStringLiteral("收银台"));
    EXPECT_EQ(ok.entries[2].data, QByteArray("till"));
    EXPECT_TRUE(ok.entries[2].executable);
}

TEST(Package, BrokenArchivesAreMalformed) {
    // With 700 bytes of data the entry takes 512 + 1024 = 1536 bytes, so cutting it at 800 keeps
    // the whole header and only 288 bytes of data.
    const QByteArray entry = rawEntry("Storvane", '0', QByteArray(700, 'b'));
    QByteArray badSum = entry + kEnd;
    badSum[0] = 'X';  // the header no longer matches its checksum
    const QByteArray cases[] = {
        {},                         // empty
        kEnd,                       // no entry at all
        entry.left(800),            // cut off inside the data
        entry,                      // no end blocks
        badSum,
        QByteArray(2048, 'z'),      // no tar
    };
    // The size is enough to tell which case failed: 0, 1024, 800, 1536, 2560 and 2048 are all
    // different.
    for (const QByteArray& a : cases)
        EXPECT_EQ(Package::readTar(a).status, Package::Contents::Status::Malformed) << a.size();
}

TEST(Package, WhatWeWriteIsAnArchiveTarReads) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.tar");
    // The 1500-byte entry needs 36 bytes of padding; without them tar would not find the header of
    // the file after it. The last flag of each entry shows up in the listing as rwxr-xr-x or
    // rw-r--r--.
    writeFile(file, Package::writeTar({{"Storvane", "abc", true}, {QStringLiteral("收银台"), QByteArray(1500, 'q'), true},
                                       {"update_list.txt", "list", false}}));
    QProcess tar;
    tar.start("tar", {"-tvf", file});
    ASSERT_TRUE(tar.waitForFinished(10000));
    ASSERT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    const QString listing = QString::fromUtf8(tar.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(QStringLiteral("-rwxr-xr-x"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("1500 "))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("收银台"))) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QStringLiteral("-rw-r--r--"))) << listing.toStdString();
}

TEST(Package, OnlyTheTrustedKeysSignatureOverTheWholeArchivePasses) {
    const Package::KeyPair maker = Package::generateKeyPair(), other = Package::generateKeyPair();
    Package::setTestTrustedKey(maker.publicRaw);
    const QByteArray archive =
        Package::writeTar({{"Storvane", "s", true}, {"Renwold", "r", true}, {"version.txt", "7\n", false}});
    const QByteArray sig = Package::sign(archive, maker.privatePem);
    ASSERT_EQ(sig.size(), 64);
    QByteArray altered = archive;
    altered[600] = 'X';  // one byte of a program
    QByteArray badSig = sig;
    // Flipping one bit is sure to change the byte, whereas a fixed value could happen to equal the
    // one already there.
    badSig[10] = char(badSig[10] ^ 1);

    EXPECT_EQ(Package::check(archive, sig).status, Package::Checked::Status::Ok);
    EXPECT_EQ(Package::check(altered, sig).status, Package::Checked::Status::BadSignature);
    EXPECT_EQ(Package::check(archive, badSig).status, Package::Checked::Status::BadSignature);
    // This signature does match the archive but was made with the second key pair, so it can fail
    // only against the trusted key.
    EXPECT_EQ(Package::check(archive, Package::sign(archive, other.privatePem)).status,
              Package::Checked::Status::BadSignature);
    EXPECT_EQ(Package::check(archive, {}).status, Package::Checked::Status::BadSignature);
    EXPECT_EQ(Package::check(archive + "x", sig).status, Package::Checked::Status::BadSignature);

    // Signed by the maker and still refused: a link, or a package without the back office.
    const QByteArray linked = rawEntry("Storvane", '0', "s") + rawEntry("Renwold", '2', "") + kEnd;
    const Package::Checked refused = Package::check(linked, Package::sign(linked, maker.privatePem));
    EXPECT_EQ(refused.status, Package::Checked::Status::Refused);
    EXPECT_EQ(refused.name, QStringLiteral("Renwold"));
    // The version entry is left out here too, yet the name reported has to be the back office.
    const QByteArray noBack = Package::writeTar({{"Renwold", "r", true}});
    const Package::Checked missing = Package::check(noBack, Package::sign(noBack, maker.privatePem));
    EXPECT_EQ(missing.status, Package::Checked::Status::Incomplete);
    EXPECT_EQ(missing.name, QStringLiteral("Storvane"));

    // Without a test key the maker's own key is trusted, and a test key's signature fails.
    Package::setTestTrustedKey({});
    EXPECT_EQ(Package::trustedKey().size(), 32);
    EXPECT_NE(Package::trustedKey(), maker.publicRaw);
    EXPECT_EQ(Package::check(archive, sig).status, Package::Checked::Status::BadSignature);
}

TEST(Package, TheMakersToolPacksTheProgramFolderAndSignsIt) {
    const Package::KeyPair maker = Package::generateKeyPair();
    Package::setTestTrustedKey(maker.publicRaw);
    QTemporaryDir dir;
    QMap<QString, QByteArray> dist = {{"Storvane", "back office 7"}, {"Renwold", "updater 7"}, {QStringLiteral("收银台"), "till 7"}};
    ASSERT_TRUE(pack(dist, maker.privatePem, dir.filePath("p.pkg"), {{"updateok.sh", "echo done"}}));
    const QByteArray archive = readFile(dir.filePath("p.pkg"));
    const QByteArray sig = readFile(dir.filePath("p.pkg.sig"));
    EXPECT_EQ(sig.size(), 64);
    const Package::Checked c = Package::check(archive, sig);
    ASSERT_EQ(c.status, Package::Checked::Status::Ok);
    QMap<QString, QByteArray> got;
    for (const Package::Entry& e : c.entries) {
        got[e.name] = e.data;
        EXPECT_TRUE(e.executable) << e.name.toStdString();
    }
    // The extra file travels as an ordinary entry, so it joins the expected set. Comparing maps
    // ignores archive order and also proves that check keeps version.txt out of its entries.
    dist["updateok.sh"] = "echo done";
    EXPECT_EQ(got, dist);
    // The version is inside what is signed: the archive holds it as an entry of its own.
    EXPECT_EQ(c.version, "7");
    const Package::Contents raw = Package::readTar(archive);
    ASSERT_EQ(raw.status, Package::Contents::Status::Ok);
    QStringList names;
    for (const Package::Entry& e : raw.entries) names << e.name;
    EXPECT_TRUE(names.contains("version.txt")) << names.join(",").toStdString();

    // Refusals of the tool itself: a folder without the updater, a stray extra file, a wrong key.
    QTemporaryDir bad;
    EXPECT_FALSE(pack({{"Storvane", "s"}}, maker.privatePem, bad.filePath("a.pkg")));
    EXPECT_FALSE(pack({{"Storvane", "s"}, {"Renwold", "r"}}, maker.privatePem, bad.filePath("b.pkg"), {{"evil.so", "x"}}));
    EXPECT_FALSE(pack({{"Storvane", "s"}, {"Renwold", "r"}}, "no key", bad.filePath("c.pkg")));
    // A version that is no whole number of at most seven digits, or a version file of one's own.
    for (const char* v : {"", "7a", "-7", "12345678", "7.1"})
        EXPECT_FALSE(pack({{"Storvane", "s"}, {"Renwold", "r"}}, maker.privatePem, bad.filePath("d.pkg"), {}, v)) << v;
    EXPECT_FALSE(pack({{"Storvane", "s"}, {"Renwold", "r"}}, maker.privatePem, bad.filePath("e.pkg"),
                      {{"version.txt", "9"}}));
    // Each refused call had its own output name in this folder, so an empty listing shows that no
    // refusal left a package or a signature behind.
    EXPECT_TRUE(QDir(bad.path()).entryList(QDir::Files).isEmpty());
    Package::setTestTrustedKey({});
}

}  // namespace
