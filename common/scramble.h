#pragma once
// The stored form of the installation's branding values (company name, title, web address): pairs
// of hexadecimal digits, each byte mixed with the previous one and a key text. Both programs read
// them; the key is an installation setting (data/db.ini).
#include <QString>

// Deciphers the stored form; empty for a text too short or not hexadecimal from its start.
QString getstr(const QString& cipherHex, const QString& key);
// The inverse, for the installation's own branding rows and for tests.
QString putstr(const QString& clear, const QString& key, int seed);
