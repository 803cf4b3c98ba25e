/*
 * Turns one SQL statement into its PostgreSQL form by cutting it into tokens and writing them back
 * with some replaced. tokenize splits the text, the Rewriter constructor pairs the parentheses,
 * and run sends the whole range through put, which re-enters itself through text for function
 * arguments and hands ORDER BY lists to orderItems. Strings and comments are tokens of their own,
 * so a keyword inside one is not translated. toServer keeps finished translations in a table
 * shared between threads under a mutex, and spelling reads the same tokens to recover the letter
 * case of a column name.
 */
#include "common/dialect.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <map>
#include <vector>

#include "common/schema.h"

namespace Dialect {
namespace {

enum class Kind { Space, Word, Quoted, String, Number, Param, Punct, Comment };

// The text is the exact source slice, quotes and comment marks included, so code that wants the
// bare name or string has to strip the first and last character.
struct Token {
    Kind kind;
    QString text;
};

// Characters above 127 count as word characters, so a Chinese table or column name becomes one
// Word without quotes.
bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127; }

// Each character lands in exactly one token, so joining the texts gives the statement back
// unchanged. The order of the tests matters: comments are tried before single operators, and
// digits before words. An unclosed quote or block comment runs to the end of the text instead of
// failing.
std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql[i].isSpace()) ++i;
            out.push_back({Kind::Space, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    // A doubled quote is an escaped one and does not end the token: 'it''s' stays
                    // a single String.
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({c == QLatin1Char('\'') ? Kind::String : Kind::Quoted, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            out.push_back({Kind::Comment, sql.mid(start, i - start)});
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? n : end + 2;
            out.push_back({Kind::Comment, sql.mid(start, i - start)});
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && i + 1 < n &&
                   wordChar(sql[i + 1]) && !(c == QLatin1Char(':') && i > 0 && sql[i - 1] == QLatin1Char(':'))) {
            ++i;
            while (i < n && wordChar(sql[i])) ++i;
            out.push_back({Kind::Param, sql.mid(start, i - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            while (i < n && (sql[i].isDigit() || sql[i] == QLatin1Char('.') || sql[i] == QLatin1Char('e') ||
                             sql[i] == QLatin1Char('E')))
                ++i;
            out.push_back({Kind::Number, sql.mid(start, i - start)});
        } else if (wordChar(c)) {
            while (i < n && wordChar(sql[i])) ++i;
            out.push_back({Kind::Word, sql.mid(start, i - start)});
        } else if (QStringLiteral("<>=!|:").contains(c)) {
            while (i < n && QStringLiteral("<>=!|:").contains(sql[i])) ++i;
            out.push_back({Kind::Punct, sql.mid(start, i - start)});
        } else {
            ++i;
            out.push_back({Kind::Punct, QString(c)});
        }
    }
    return out;
}

// Only Word tokens match, so a column quoted as "order" is never taken for the keyword.
bool is(const Token& t, const char* word) {
    return t.kind == Kind::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool punct(const Token& t, const char* p) { return t.kind == Kind::Punct && t.text == QLatin1String(p); }
bool blank(const Token& t) { return t.kind == Kind::Space || t.kind == Kind::Comment; }

// Works on token positions in the full list; the ranges passed around are half open, from included
// and to excluded. One object serves one statement, because put leaves state behind in
// ignoreConflicts_ and unnamed_.
class Rewriter {
public:
    explicit Rewriter(std::vector<Token> t) : t_(std::move(t)) {
        // Pairs are stored in both directions, and -1 marks a parenthesis without a partner. An
        // opening one with a partner always holds a value above 0, which is what the later "match_
        // > 0" tests rely on.
        match_.assign(t_.size(), -1);
        std::vector<int> open;
        for (int i = 0; i < int(t_.size()); ++i) {
            if (punct(t_[i], "(")) open.push_back(i);
            else if (punct(t_[i], ")") && !open.empty()) {
                match_[open.back()] = i;
                match_[i] = open.back();
                open.pop_back();
            }
        }
    }

    QString run() {
        QString out;
        put(0, int(t_.size()), out);
        // Known only after put has gone through the tokens, since put sets the flag when it drops
        // OR IGNORE. "INSERT OR IGNORE INTO t VALUES (1);" ends as "INSERT INTO t VALUES (1) ON
        // CONFLICT DO NOTHING;".
        if (ignoreConflicts_) {
            // After the whole statement, before a closing semicolon.
            int end = int(out.size());
            while (end > 0 && (out[end - 1].isSpace() || out[end - 1] == QLatin1Char(';'))) --end;
            out.insert(end, QStringLiteral(" ON CONFLICT DO NOTHING"));
        }
        return out;
    }

private:
    std::vector<Token> t_;
    std::vector<int> match_;
    bool ignoreConflicts_ = false;
    std::map<int, int> unnamed_;  // closing parentheses of selects in FROM that get a name: their number

    // Gives the first token from i on that is neither space nor comment. With none left the result
    // is end or more, so callers test it against their bound before they index.
    int next(int i, int end) const {
        while (i < end && blank(t_[i])) ++i;
        return i;
    }
    // The same search backwards; -1 means nothing but blanks stands before.
    int prev(int i) const {
        while (i >= 0 && blank(t_[i])) --i;
        return i;
    }

    // A select in FROM or JOIN needs a name on the server (the file names it itself): one after
    // the closing parenthesis when the statement gives none.
    void nameDerivedTable(int open) {
        // Called when put reaches the opening parenthesis, so the name is on record before the
        // closing one is written. "FROM (SELECT 1) WHERE" becomes "FROM (SELECT 1) AS _d1 WHERE".
        const int close = match_[open];
        const int first = next(open + 1, int(t_.size()));
        const int before = prev(open - 1);
        if (close < 0 || first >= int(t_.size()) || !is(t_[first], "SELECT") || before < 0) return;
        if (!(is(t_[before], "FROM") || is(t_[before], "JOIN"))) return;
        const int after = next(close + 1, int(t_.size()));
        if (after < int(t_.size())) {
            const Token& a = t_[after];
            if (a.kind == Kind::Quoted) return;
            if (a.kind == Kind::Word) {
                // A word after the parenthesis is an alias unless it is one of these, which can
                // only continue the statement. A clause word left out of the list would be read as
                // an alias and the select would stay unnamed.
                static const char* const clauses[] = {"WHERE", "GROUP", "ORDER", "LIMIT", "OFFSET", "JOIN", "LEFT",
                                                      "RIGHT", "INNER", "CROSS", "FULL", "UNION", "EXCEPT",
                                                      "INTERSECT", "HAVING", "ON", "WINDOW", "USING", "NATURAL",
                                                      "FETCH", "FOR", "RETURNING"};
                bool clause = false;
                for (const char* c : clauses)
                    if (is(a, c)) clause = true;
                if (!clause) return;  // AS name, or a bare name
            }
        }
        unnamed_.emplace(close, int(unnamed_.size()) + 1);
    }

    // Whether the operator at i stands before its only operand: after another operator, an opening
    // parenthesis, a comma or a keyword, never after a value.
    bool unaryAt(int i) const {
        const int p = prev(i - 1);
        if (p < 0) return true;
        const Token& b = t_[p];
        // A closing parenthesis ends a value, so the plus in "(a) + b" is kept, while the one in
        // "= +b" is dropped.
        if (b.kind == Kind::Punct) return !punct(b, ")");
        if (b.kind != Kind::Word) return false;
        static const char* const keywords[] = {"AND", "OR", "NOT", "WHERE", "ON", "SELECT", "WHEN", "THEN",
                                               "ELSE", "BY", "HAVING", "IN", "IS", "SET", "LIKE", "BETWEEN"};
        for (const char* k : keywords)
            if (is(b, k)) return true;
        return false;
    }

    // Top-level commas between the parentheses at open and match_[open].
    std::vector<int> commas(int open) const {
        std::vector<int> out;
        for (int i = open + 1; i < match_[open]; ++i) {
            // Jumps over nested parentheses: max(a, f(b, c)) yields one comma, not two.
            if (punct(t_[i], "(") && match_[i] > 0) i = match_[i];
            else if (punct(t_[i], ",")) out.push_back(i);
        }
        return out;
    }

    // Translates a range on its own, so nested calls inside an argument are rewritten too. The
    // caller must then move its index past that range, or the tokens would be written twice.
    QString text(int from, int to) {
        QString s;
        put(from, to, s);
        return s;
    }

    // Writes the tokens from..to translated, left to right. A branch that handles several tokens
    // sets i to the last one it used, because the loop adds one more.
    void put(int from, int to, QString& out) {
        for (int i = from; i < to; ++i) {
            const Token& tk = t_[i];
            if (tk.kind == Kind::Quoted) {
                // The server folds unquoted names to lower case; a quoted one must match that.
                QString q = tk.text;
                for (QChar& ch : q)
                    if (ch.unicode() < 128) ch = ch.toLower();
                out += q;
                continue;
            }
            if (tk.kind == Kind::Punct && tk.text == QLatin1String("==")) {
                out += QLatin1Char('=');
                continue;
            }
            // A unary plus keeps the file from using an index on a column ("AND +仓库 = :wh"); the
            // server has no unary plus for text, and plans for itself.
            if (tk.kind == Kind::Punct && tk.text == QLatin1String("+") && unaryAt(i)) continue;
            if (tk.kind == Kind::Punct && tk.text == QLatin1String("(")) nameDerivedTable(i);
            if (tk.kind == Kind::Punct && tk.text == QLatin1String(")") && unnamed_.count(i)) {
                out += tk.text + QStringLiteral(" AS _d%1").arg(unnamed_[i]);
                continue;
            }
            if (tk.kind != Kind::Word) {
                out += tk.text;
                continue;
            }
            // X'..': a blob.
            if ((tk.text == QLatin1String("X") || tk.text == QLatin1String("x")) && i + 1 < to &&
                t_[i + 1].kind == Kind::String) {
                // The quotes are cut off and the hex digits kept: X'0AFF' becomes '\x0AFF'::bytea.
                // The string has to follow the X directly, with no space.
                out += QStringLiteral("'\\x") + t_[i + 1].text.mid(1, t_[i + 1].text.size() - 2) + QStringLiteral("'::bytea");
                ++i;
                continue;
            }
            if (is(tk, "LIKE")) {
                out += QStringLiteral("ILIKE");
                continue;
            }
            if (is(tk, "INTEGER")) {
                // An autonumber key of a table a statement makes.
                const int p = next(i + 1, to), k = next(p + 1, to);
                // INTEGER in any other place falls through and is written as it stands.
                if (p < to && is(t_[p], "PRIMARY") && k < to && is(t_[k], "KEY")) {
                    out += QStringLiteral("BIGSERIAL PRIMARY KEY");
                    i = k;
                    const int a = next(k + 1, to);
                    if (a < to && is(t_[a], "AUTOINCREMENT")) i = a;
                    continue;
                }
            }
            // REAL is an 8-byte float in SQLite but a 4-byte one in PostgreSQL, so the name is
            // replaced to keep the precision.
            if (is(tk, "REAL")) {
                out += QStringLiteral("float8");
                continue;
            }
            if (is(tk, "BLOB")) {
                out += QStringLiteral("bytea");
                continue;
            }
            if (is(tk, "INSERT")) {
                const int o = next(i + 1, to);
                const int w = next(o + 1, to);
                if (o < to && is(t_[o], "OR") && w < to && is(t_[w], "IGNORE")) {
                    ignoreConflicts_ = true;
                    out += tk.text;
                    i = w;
                    continue;
                }
            }
            if (is(tk, "IS")) {
                int j = next(i + 1, to);
                const bool negated = j < to && is(t_[j], "NOT");
                if (negated) j = next(j + 1, to);
                // The listed words are forms the server reads itself. Anything else is a
                // comparison of values in which two NULLs are equal: "a IS :p" becomes "a IS NOT
                // DISTINCT FROM :p", and "a IS NOT b" becomes "a IS DISTINCT FROM b".
                if (j < to && !(is(t_[j], "NULL") || is(t_[j], "TRUE") || is(t_[j], "FALSE") ||
                                is(t_[j], "DISTINCT") || is(t_[j], "UNKNOWN"))) {
                    out += negated ? QStringLiteral("IS DISTINCT FROM ") : QStringLiteral("IS NOT DISTINCT FROM ");
                    // Steps back to just before the operand, so the loop goes on with it and
                    // translates it as usual.
                    i = j - 1;
                    continue;
                }
            }
            if (is(tk, "ORDER")) {
                const int b = next(i + 1, to);
                if (b < to && is(t_[b], "BY")) {
                    out += tk.text + QStringLiteral(" BY ");
                    i = orderItems(b + 1, to, out) - 1;
                    continue;
                }
            }
            const int open = next(i + 1, to);
            // The rules below apply to a word followed by a parenthesis that closes inside this
            // range. A column that merely shares a function's name is left alone.
            if (open < to && punct(t_[open], "(") && match_[open] > 0 && match_[open] < to) {
                const int close = match_[open];
                const std::vector<int> c = commas(open);
                if (is(tk, "ifnull")) {
                    out += QStringLiteral("coalesce");
                    continue;
                }
                // Both functions take the text first and the part to find second, so changing the
                // name is enough and the arguments go through the loop.
                if (is(tk, "instr")) {
                    out += QStringLiteral("strpos");
                    continue;
                }
                if (is(tk, "total")) {
                    // sum gives NULL over no rows where total gives 0.0; coalesce and the cast
                    // restore the zero and the float type.
                    out += QStringLiteral("coalesce(sum(") + text(open + 1, close) + QStringLiteral("),0)::float8");
                    i = close;
                    continue;
                }
                // With one argument these are aggregates on both sides and keep their names; a
                // top-level comma marks the form that compares several values.
                if ((is(tk, "min") || is(tk, "max")) && !c.empty()) {
                    out += is(tk, "min") ? QStringLiteral("least") : QStringLiteral("greatest");
                    continue;
                }
                if (is(tk, "round") && c.size() == 1) {
                    // PostgreSQL has the two-argument round only for numeric, so the value is cast
                    // there and back: round(x, 2) becomes round(CAST(x AS numeric), 2)::float8.
                    out += QStringLiteral("round(CAST(") + text(open + 1, c[0]) + QStringLiteral(" AS numeric),") +
                           text(c[0] + 1, close) + QStringLiteral(")::float8");
                    i = close;
                    continue;
                }
                // SQLite takes numbers and dates here as text, while the server wants a text
                // argument. substr(d, 1, 4) becomes substr(CAST(d AS TEXT), 1, 4); an empty first
                // argument is left alone.
                if ((is(tk, "substr") || is(tk, "length")) && (c.empty() ? close : c[0]) > open + 1) {
                    const int firstEnd = c.empty() ? close : c[0];
                    out += tk.text + QStringLiteral("(CAST(") + text(open + 1, firstEnd) + QStringLiteral(" AS TEXT)") +
                           text(firstEnd, close) + QLatin1Char(')');
                    i = close;
                    continue;
                }
            }
            out += tk.text;
        }
    }

    // The items of an ORDER BY from i: each gets the embedded file's null order. Returns where
    // the clause ends.
    int orderItems(int i, int to, QString& out) {
        // First pass: finds where the clause ends. Whole parentheses are skipped, so a LIMIT
        // inside a subselect does not end the outer list, while an unpaired ")" closes an ORDER BY
        // inside a window or subselect.
        int end = i;
        while (end < to) {
            const Token& tk = t_[end];
            if (punct(tk, "(") && match_[end] > 0) {
                end = match_[end] + 1;
                continue;
            }
            if (punct(tk, ")") || punct(tk, ";") || is(tk, "LIMIT") || is(tk, "OFFSET") || is(tk, "UNION") ||
                is(tk, "EXCEPT") || is(tk, "INTERSECT") || is(tk, "FOR") || is(tk, "ROWS") || is(tk, "RANGE"))
                break;
            ++end;
        }
        int start = next(i, end);
        while (start < end) {
            int stop = start;
            while (stop < end && !punct(t_[stop], ",")) {
                // Commas inside a call belong to that item, so the split jumps to the closing
                // parenthesis.
                if (punct(t_[stop], "(") && match_[stop] > 0) stop = match_[stop];
                ++stop;
            }
            int last = prev(stop - 1);
            bool hasNulls = false;
            for (int k = start; k < stop; ++k)
                if (is(t_[k], "NULLS")) hasNulls = true;
            QString item;
            // "x COLLATE PINYIN": the order of the names' GBK bytes, as the file's collation.
            int collate = -1;
            for (int k = start; k < stop; ++k)
                if (is(t_[k], "COLLATE") && next(k + 1, stop) < stop && is(t_[next(k + 1, stop)], "PINYIN")) collate = k;
            // The operand is wrapped and what follows the collation is kept: "x COLLATE PINYIN
            // DESC" becomes "pinyin_key(x) DESC NULLS LAST". A function of that name has to exist
            // on the server.
            if (collate > start)
                item = QStringLiteral("pinyin_key(") + text(start, prev(collate - 1) + 1) + QLatin1Char(')') +
                       text(next(collate + 1, stop) + 1, last + 1);
            else
                item = text(start, last + 1);
            // SQLite sorts NULL below every value and PostgreSQL above, so both directions need it
            // spelled out: "a, b DESC" gives "a NULLS FIRST,b DESC NULLS LAST". An item with its
            // own NULLS keeps it.
            if (!hasNulls) item += is(t_[last], "DESC") ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
            out += item;
            if (stop < end) out += QLatin1Char(',');
            start = next(stop + 1, end);
        }
        // The blanks after the last item were dropped, so a following LIMIT needs this space to
        // stay a separate word.
        if (end < to) out += QLatin1Char(' ');
        return end;
    }
};

}  // namespace

QString toServer(const QString& sql) {
    static QMutex lock;
    static QHash<QString, QString> cache;
    {
        QMutexLocker l(&lock);
        auto it = cache.constFind(sql);
        if (it != cache.cend()) return *it;
    }
    // Translated outside the lock, so a long statement does not hold up other threads. Two threads
    // may both translate the same text; the results are equal and the second insert replaces the
    // first.
    const QString out = Rewriter(tokenize(sql)).run();
    QMutexLocker l(&lock);
    // Emptied as a whole once it is past 20000 entries, which bounds the memory when statement
    // texts keep varying. A dropped entry only costs a new translation.
    if (cache.size() > 20000) cache.clear();
    cache.insert(sql, out);
    return out;
}

QString spelling(const QString& sql, const QString& name) {
    // The statement comes first, and its first match wins, so the caller gets the name in the case
    // it wrote, without quotes.
    for (const Token& t : tokenize(sql)) {
        if (t.kind == Kind::Word && t.text.compare(name, Qt::CaseInsensitive) == 0) return t.text;
        if (t.kind == Kind::Quoted && t.text.mid(1, t.text.size() - 2).compare(name, Qt::CaseInsensitive) == 0)
            return t.text.mid(1, t.text.size() - 2);
    }
    // Built once, on the first name that no statement token matches. The keys are lower case and
    // the lookup does not fold, so name must arrive in lower case to be found here.
    static const QHash<QString, QString> layout = [] {
        QHash<QString, QString> m;
        for (const Schema::Table& t : Schema::tables())
            for (const Schema::Column& c : t.columns) {
                const QString n = QString::fromUtf8(c.name);
                m.insert(n.toLower(), n);
            }
        return m;
    }();
    return layout.value(name, name);
}
}  // namespace Dialect
