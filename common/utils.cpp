/*
 * Checks typed text and dates, builds LIKE searches, writes money amounts in Chinese capitals,
 * lists and inspects files, and ends another running program. Nothing changeable is kept between
 * calls, so the functions need no set-up or order. Two chains matter: CheckTextInput shows the
 * message of InvalidTextMessage when IsValidText refuses, and likesearch binds the pattern that
 * likeContains builds from likeEscaped. MaxtoMin relies on ReplaceAll for its clean-up passes.
 */
#include "common/utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <cmath>
#include <csignal>
#include <unistd.h>

#include "common/db.h"
#include "platform/clock.h"
#include "platform/msg.h"
#include "platform/singleinstance.h"

// Only ASCII digits count: "abc1" passes, full-width "１２" does not.
bool Is_Number(const QString& text) {
    if (text.trimmed().isEmpty()) return false;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return true;
    return false;
}

bool IsValidText(const QString& text) { return text.isValidUtf16(); }

QString InvalidTextMessage(const QString& caption) {
    return QStringLiteral("%1里有无效的字符（不完整的字），请删除后重新输入。").arg(caption);
}

bool CheckTextInput(const QString& text, const QString& caption) {
    if (IsValidText(text)) return true;
    Msg::info(InvalidTextMessage(caption));
    return false;
}

bool IsDateText(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() != 3) return false;
    bool ok1, ok2, ok3;
    const int y = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), d = parts[2].toInt(&ok3);
    // toInt alone would accept "2024-001-05"; the length limits refuse it. A short year passes as
    // it stands, so "24-1-5" is the year 24.
    if (!ok1 || !ok2 || !ok3 || parts[0].size() > 4 || parts[1].size() > 2 || parts[2].size() > 2) return false;
    return QDate(y, m, d).isValid();
}

QString likeEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The backslash is escaped too, or a typed one would change the meaning of the character
        // after it. "5%_a" becomes "5\%\_a".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString& text) { return QLatin1Char('%') + likeEscaped(text) + QLatin1Char('%'); }

QSqlQuery likesearch(const Db& db, const QString& table, const QString& text, const QString& field1,
                     const QString& field2, const QString& field3, const QString& field4, const QString& field5,
                     const QString& field6) {
    // field1 goes in unchecked, so it must name a column; blank later fields are skipped. Blank
    // text gives the pattern "%%", which finds every row where one of the fields is not NULL.
    QString sql = QStringLiteral("select * from %1 where CAST(%2 AS TEXT) like :str1 escape '\\'").arg(table, field1);
    for (const QString& f : {field2, field3, field4, field5, field6}) {
        if (f.trimmed().isEmpty()) continue;
        sql += QStringLiteral("\n or CAST(%1 AS TEXT) like :str1 escape '\\'").arg(f.trimmed());
    }
    return db.exec(sql, {{QStringLiteral(":str1"), likeContains(text.trimmed())}});
}

QString ReplaceAll(const QString& text, const QString& oldPattern, const QString& newPattern) {
    // QString::replace with an empty pattern would insert the new text between all characters.
    if (oldPattern.isEmpty()) return text;
    QString s = text;
    return s.replace(oldPattern, newPattern, Qt::CaseSensitive);
}

QString MaxtoMin(double amount) {
    static const QString digitWords = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString unitWords = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟万");
    // Not an amount, or more digits than the units name: nothing to write in capitals.
    if (!std::isfinite(amount) || std::fabs(amount) * 100.0 >= 1e15) return {};
    QString result;
    if (!(amount >= 0)) {
        result = QStringLiteral("负");
        amount = -amount;
    }
    // Fen, rounded half away from zero; the product is first cleaned of binary noise so that
    // 1.005 yuan counts as 100.5 fen, as the amount was typed.
    const double raw = amount * 100.0;
    // 1.005 * 100 is 100.49999999999999 as a double; the inner rounding makes it 100.5, the outer
    // one 101 fen, written 壹元零壹分.
    const double fen = std::round(std::round(raw * 1e6) / 1e6);
    const QString digits = QString::number(fen, 'f', 0);
    const int n = int(digits.size());
    for (int i = 1; i <= n; ++i) {
        result += digitWords.at(digits.at(i - 1).digitValue());
        // Counts places from the right, 0 being 分: 2345.67 gives "234567", whose first digit has
        // unit 5, 仟.
        const int unit = n - i;
        if (unit < unitWords.size()) result += unitWords.at(unit);
    }
    const auto r = [&result](const char* from, const char* to) {
        result = ReplaceAll(result, QString::fromUtf8(from), QString::fromUtf8(to));
    };
    // The order matters: dropping units after zeros creates the runs that the 零零 passes shorten,
    // and a run of four needs both passes. 1005 goes from 壹仟零佰零拾伍元零角零分 to 壹仟零伍元零整, and the last
    // pass gives 壹仟零伍元整.
    r("零仟", "零");
    r("零佰", "零");
    r("零拾", "零");
    r("零角", "零");
    r("零分", "整");
    r("零零", "零");
    r("零零", "零");
    r("零亿", "亿");
    r("零万", "万");
    r("零元", "元");
    // An amount that rounds to zero fen is the single digit 零分, by now just 整.
    if (result == QStringLiteral("整")) return QStringLiteral("零元整");
    if (result == QStringLiteral("负整")) return QStringLiteral("负零元整");
    // An empty 万 group leaves its unit behind 亿: 100005000 stands at 壹亿万伍仟元零整 here and ends as
    // 壹亿零伍仟元整.
    r("亿万", "亿零");
    r("零整", "整");
    return result;
}

QString GetWeek(const QDate& date) {
    static const char* names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    const QDate d = date.isValid() ? date : Clock::today();
    return QString::fromUtf8(names[d.dayOfWeek() - 1]);
}

QStringList GetAllFile(const QString& folder, const QString& extension) {
    QStringList result;
    QDir dir(folder);
    if (!dir.exists()) return result;
    const QString wanted = extension.toUpper();
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/'))) prefix += QLatin1Char('/');
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir()) continue;
        const QString name = fi.fileName();
        if (wanted == QStringLiteral("*.*")) {
            result << prefix + name;
            continue;
        }
        // Only the last dot counts, so "a.b.fr3" matches ".fr3"; a name without a dot is listed
        // only for "*.*".
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        if (dot >= 0 && name.mid(dot).toUpper() == wanted) result << prefix + name;
    }
    return result;
}

qint64 GetFileSize(const QString& fileName) {
    QFileInfo fi(fileName);
    if (!fi.exists() || !fi.isFile()) return -1;
    return fi.size();
}

QDateTime GetFileLastAccessTime(const QString& fileName, int kind) {
    QFileInfo fi(fileName);
    if (!fi.exists()) return {};
    QDateTime t;
    switch (kind) {
    case 1:
        t = fi.birthTime();
        // Not every file system records a creation time; the substitute also moves when
        // permissions change.
        if (!t.isValid()) t = fi.metadataChangeTime();
        break;
    case 2: t = fi.lastRead(); break;
    default: t = fi.lastModified(); break;
    }
    t = t.toLocalTime();
    // The packed date-and-time word of the stored form keeps even seconds only.
    const QTime tm = t.time();
    // 12:30:47.800 becomes 12:30:46, so a time to compare with must be cut the same way.
    return QDateTime(t.date(), QTime(tm.hour(), tm.minute(), tm.second() - tm.second() % 2));
}

// Blocks the calling thread for up to about five seconds while the other program closes. A program
// not running is left alone.
void EndProcess(const QString& programName) {
    QString program = programName;
    if (program.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) program.chop(4);
    // The lock file is named after the program as it is spelled in the program folder.
    const QStringList known = {QStringLiteral("收银台"), QStringLiteral("Storvane"), QStringLiteral("Renwold"),
                               QStringLiteral("Rewinna"), QStringLiteral("Squallet")};
    // A name outside this list is used as typed, letter case included.
    for (const QString& k : known)
        if (k.compare(program, Qt::CaseInsensitive) == 0) program = k;
    if (!SingleInstance::isRunning(program)) return;
    if (SingleInstance::requestClose(program)) {
        QElapsedTimer t;
        t.start();
        while (SingleInstance::isRunning(program) && t.elapsed() < 5000) QThread::msleep(50);
        if (!SingleInstance::isRunning(program)) return;
    }
    const qint64 pid = SingleInstance::lockPid(program);
    // kill with zero or a negative id would signal whole process groups, and the own id would end
    // the caller. The signal is not waited for, so the program may still be closing on return.
    if (pid > 0 && pid != qint64(getpid())) ::kill(pid_t(pid), SIGTERM);
}
