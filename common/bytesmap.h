#pragma once
// Maps keyed by bytes (UTF-8 texts, encoded keys), looked up by a view of the bytes without
// building a string per lookup.
#include <QHashFunctions>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Bytes {

struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return qHashBits(s.data(), s.size(), 0); }
};
struct Eq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};
template <class V>
using Map = std::unordered_map<std::string, V, Hash, Eq>;

}  // namespace Bytes
