#pragma once
// Bar patterns for the report engine's barcode objects.
#include <QString>
#include <vector>

namespace Report::Barcode {

// Modules left to right (true = bar), quiet zones not included; empty when the text cannot be encoded.

// 12 digits get their check digit; 13 digits must carry the right one. `digits` receives all 13.
std::vector<bool> ean13(const QString& text, QString* digits = nullptr);
// -1 unless `twelve` is 12 digits.
int ean13CheckDigit(const QString& twelve);

// Printable ASCII (code set B), runs of digits packed in code set C.
std::vector<bool> code128(const QString& text);

}  // namespace Report::Barcode
