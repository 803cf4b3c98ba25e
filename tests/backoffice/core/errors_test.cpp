/*
 * Drops the tables behind the log and the user list, then runs the window code that queries them
 * and looks at each text shown. The staff part of a message must hold Chinese, and the whole must
 * hold no English sentence.
 */
#include <gtest/gtest.h>

#include "backoffice/core/logform.h"
#include "backoffice_fixture.h"
#include "staffwords.h"

// A failing statement behind a window reaches staff in the system's words.
class ErrorsShown : public BackofficeTest {};

TEST_F(ErrorsShown, DatabaseErrorsBehindWindowsAreShownInChinese) {
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"log by date", [] { LogForm().QueryByDate(); }},
        {"log by text",
         [] {
             LogForm().SearchEdit->setText("张");
             LogForm().QueryByText();
         }},
        {"user list", [] {
             LoginForm().FormCreate();
             LoginForm().FormShow();
         }},
    };
    db().exec("DROP TABLE 日志表");
    db().exec("DROP TABLE 员工资料表");
    for (const auto& [name, run] : paths) {
        SCOPED_TRACE(name);
        // Cleared for each path, so one that shows nothing fails here and cannot pass on the texts
        // of the path before.
        msg->clear();
        run();
        ASSERT_FALSE(msg->texts().isEmpty());
        for (const QString& shown : msg->texts()) {
            EXPECT_TRUE(hasChinese(staffPart(shown))) << shown.toStdString();
            EXPECT_FALSE(hasEnglishSentence(shown)) << shown.toStdString();
            // This is the wording Qt itself puts before a statement's error.
            EXPECT_FALSE(staffPart(shown).contains(QLatin1String("Unable to execute statement")));
        }
    }
}
