#pragma once
// Mnemonic codes (助记码): the first letters of the pinyin reading of a name, so staff find
// 可口可乐 by typing kkkl. No dictionary: the first level of GB2312 is in pinyin order, so a
// character's position gives its initial; a short list covers common characters outside it.
#include <QString>

// The initial of one character: a lower-case letter for a recognised Chinese character, an empty
// text for a blank, otherwise the character itself ("?" when code page 936 cannot hold it).
// The cash desk has always used a shorter list of characters outside the ranges: its mnemonics of
// names with the newer characters differ from the back office's, and stay so.
enum class PinyinTable { Shared, CashDesk };
QString get_onepym(QChar c, PinyinTable table = PinyinTable::Shared);
QString get_onepym(char32_t c, PinyinTable table = PinyinTable::Shared);
// get_onepym of every character, in order; nothing trimmed or changed in case.
QString get_pymX(const QString& text, PinyinTable table = PinyinTable::Shared);
