/*
 * Gives the catalogue window tests a logged-in user, a warehouse and short helpers for reading the
 * database. SetUp assigns the user to the warehouse before the login and clears the messages last,
 * so a test sees only its own.
 */
#pragma once
#include <QImage>

#include "backoffice/catalogue/cataloguewin.h"
#include "backoffice/core/picklists.h"
#include "backoffice/core/showsqltable.h"
#include "backoffice/catalogue/register_products.h"
#include "tests/backoffice/core/backoffice_fixture.h"
#include "platform/appdir.h"
#include "platform/clock.h"
#include "shop.h"

// A shop with a warehouse, logged in as the reserved first user (every permission); the catalogue
// windows end with each test.
class CatalogueTest : public BackofficeTest {
protected:
    void SetUp() override {
        BackofficeTest::SetUp();
        Shop::warehouse(db(), "总店");
        db().exec("update 员工资料表 set 部门='总店' where ID=1");
        ASSERT_TRUE(loginAs(QStringLiteral("管理员"), QStringLiteral("594")));
        msg->clear();
    }
    void TearDown() override {
        // The hook is set on the class and not on a window, so it would carry over into the next
        // test.
        CatalogueWin::setLabelPreviewHook({});
        BackofficeTest::TearDown();
    }
    MainState& st() { return Form1().state(); }
    int count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toInt(); }
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).toString(); }
    // The whole text must match. It is bound as a parameter, so names with quotes can be looked
    // up.
    bool logged(const QString& text) {
        return db().exists("select 1 from 日志表 where 操作=:t", {{"t", text}});
    }
    // A small JPEG for the picture commands.
    QString jpeg(const QString& name = QStringLiteral("pick.jpg")) {
        // The name is fixed, so a second call with the same name overwrites the first picture.
        const QString path = appDir() + QStringLiteral("/") + name;
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(path, "JPG");
        return path;
    }
};
