// The bulk SMS window's tests: a local server plays the gateway.
#pragma once

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest/QTest>

#include "backoffice/core/windowregistry.h"
#include "backoffice/partners/smsform.h"
#include "common/dbini.h"
#include "common/settings.h"
#include "httpserver.h"
#include "partners_fixture.h"
#include "platform/clock.h"
#include "platform/secret.h"

namespace SmsTest {

// A file that cannot be opened gives "<missing>", so a comparison can tell it from an empty file.
inline QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline TestHttpServer::Reply answer(const QByteArray& body) {
    TestHttpServer::Reply r;
    r.body = body;
    return r;
}

inline constexpr const char* kDigest = "e99a18c428cb38d5f260853678922e03";  // MD5 of "abc123"

}  // namespace SmsTest

using namespace SmsTest;

// Points the SMS window at a local server, a test key file, a recording viewer and a fixed clock,
// then undoes these settings in TearDown, because several of them are static and would outlive the
// test.
class SmsFormTest : public PartnersWindowTest {
protected:
    void SetUp() override {
        PartnersWindowTest::SetUp();
        // The key must be in place before storeAccount calls Secret::protect, so that the password
        // is protected with the test's own key.
        Secret::setKeyFile(folder->file("key/secret.key"));
        gateway = std::make_unique<TestHttpServer>();
        DbIni::setValue(Sms::kGatewayKey, gateway->base());
        // Records the path instead of starting a viewer, and returns true to report success. The
        // lambda holds this, so TearDown has to reset it before the fixture goes away.
        TSMSForm::setViewer([this](const QString& f) {
            opened << f;
            return true;
        });
        Clock::setNow(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    }
    void TearDown() override {
        // The window goes first, while the viewer, key file and gateway it may use still exist.
        destroySMSForm();
        TSMSForm::resetViewer();
        // Puts the timeout back to one minute, so a test that shortens it does not affect the next
        // one.
        TSMSForm::setReadTimeoutMs(60000);
        Secret::setKeyFile({});
        gateway.reset();
        PartnersWindowTest::TearDown();
    }
    // The account as the window's own 保  存 stores it.
    void storeAccount(const QString& uid = "shop01", const QString& password = "abc123") {
        Settings::write(db(), "短信平台帐号", uid);
        Settings::write(db(), "短信平台密码", Secret::protect(password));
        Settings::write(db(), "短信平台手机", "13800138000,13900139000");
        Settings::write(db(), "短信平台内容", "周末会员八折");
    }
    TSMSForm& shown() {
        TSMSForm& w = SMSForm();
        w.show();
        // grab() renders the window into a pixmap, which forces layout and painting before a test
        // uses it.
        w.grab();
        return w;
    }
    bool allLockableEnabled(TSMSForm& w) {
        for (QPushButton* b : {w.SaveButton, w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
            if (!b->isEnabled()) return false;
        return true;
    }
    // Not the opposite of allLockableEnabled: with some buttons enabled and some disabled, both
    // return false.
    bool noneLockableEnabled(TSMSForm& w) {
        for (QPushButton* b : {w.SaveButton, w.CreditButton, w.PasswordButton, w.RepliesButton, w.LogButton, w.SendButton})
            if (b->isEnabled()) return false;
        return true;
    }
    // Clicks and waits for the gateway's answer to be handled.
    void clickAndWait(TSMSForm& w, QPushButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        w.waitForReply();
    }

    std::unique_ptr<TestHttpServer> gateway;
    QStringList opened;
};
