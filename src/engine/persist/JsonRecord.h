// JSON records: plain structs that turn into compact JSON text and back.
//
// A record lists its stored fields once, in declaration order:
//     struct Counters {
//         int hits = 0;
//         std::vector<std::string> names;
//         template <class F> void Fields(F& f) { f("hits", hits); f("names", names); }
//     };
//     std::string text = eng::Json::ToText(counters);       // {"hits":0,"names":[]}
//     Counters c;
//     std::vector<std::string> problems;
//     bool ok = eng::Json::FromText(text, c, &problems);
//
// Field types: bool, integers, float, double, std::string, enums (as numbers),
// std::vector of any of these, and nested records (anything with Fields).
// Reading is tolerant: absent keys keep the record's current values, unknown keys are
// ignored, a value of the wrong type or out of the field's range keeps the current value
// and is named in `problems` ("tempData.session"); a wrong element of a list is dropped
// and named ("names[2]"). FromText returns false, leaving the record untouched, only when
// the text is not JSON or not a JSON object.
// Traps: Fields must only hand fields to f (ToText calls it on a const record); a field
// named twice is written twice. Invalid UTF-8 in strings is written as U+FFFD.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng::Json {

using Ordered = nlohmann::ordered_json;
using Value = nlohmann::json;

namespace detail {
class Writer;
class Reader;
}  // namespace detail

template <class R>
concept Record = requires(R& r, detail::Writer& w) {
    r.Fields(w);
};

// Compact text of a JSON value (no white space).
std::string Dump(const Ordered& value);
// Parses text; false on malformed JSON (never throws).
bool Parse(std::string_view text, Value& out);

template <class R>
Ordered ToJson(const R& record);
template <class R>
bool FromJson(const Value& in, R& record, std::vector<std::string>* problems = nullptr);

template <class R>
std::string ToText(const R& record) {
    return Dump(ToJson(record));
}

template <class R>
bool FromText(std::string_view text, R& record, std::vector<std::string>* problems = nullptr) {
    Value v;
    if (!Parse(text, v) || !v.is_object()) return false;
    return FromJson(v, record, problems);
}

namespace detail {

// Shortest decimal that reads back as the same float, so 0.1f is written as 0.1.
double FloatForText(float f);

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

class Writer {
public:
    explicit Writer(Ordered& out) : out_(out) {}
    template <class T>
    void operator()(const char* name, T& value) {
        out_[name] = Encode(value);
    }

    template <class T>
    static Ordered Encode(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            return Ordered(v);
        } else if constexpr (std::is_enum_v<T>) {
            return Ordered(static_cast<int64_t>(v));
        } else if constexpr (std::is_integral_v<T>) {
            return Ordered(v);
        } else if constexpr (std::is_same_v<T, float>) {
            return std::isfinite(v) ? Ordered(FloatForText(v)) : Ordered(nullptr);
        } else if constexpr (std::is_floating_point_v<T>) {
            return std::isfinite(v) ? Ordered(v) : Ordered(nullptr);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return Ordered(v);
        } else if constexpr (IsVector<T>::value) {
            Ordered a = Ordered::array();
            for (const auto& e : v) a.push_back(Encode(e));
            return a;
        } else {
            static_assert(Record<T>, "JSON record field of an unsupported type");
            return ToJson(v);
        }
    }

private:
    Ordered& out_;
};

class Reader {
public:
    Reader(const Value& in, std::string prefix, std::vector<std::string>* problems)
        : in_(in), prefix_(std::move(prefix)), problems_(problems) {}

    template <class T>
    void operator()(const char* name, T& value) {
        auto it = in_.find(name);
        if (it == in_.end()) return;
        Decode(*it, value, prefix_ + name);
    }

    // Reads j into v; on a wrong type leaves v and reports `path`. Returns success.
    template <class T>
    bool Decode(const Value& j, T& v, const std::string& path) {
        bool ok = DecodeValue(j, v, path);
        if (!ok) Report(path);
        return ok;
    }

private:
    void Report(const std::string& path) {
        if (problems_) problems_->push_back(path);
    }

    template <class T>
    bool DecodeValue(const Value& j, T& v, const std::string& path) {
        if constexpr (std::is_same_v<T, bool>) {
            if (!j.is_boolean()) return false;
            v = j.get<bool>();
            return true;
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> n{};
            if (!DecodeValue(j, n, path)) return false;
            v = static_cast<T>(n);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            return DecodeInteger(j, v);
        } else if constexpr (std::is_floating_point_v<T>) {
            if (!j.is_number()) return false;
            double d = j.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) return false;
            v = static_cast<T>(d);
            return true;
        } else if constexpr (std::is_same_v<T, std::string>) {
            if (!j.is_string()) return false;
            v = j.get<std::string>();
            return true;
        } else if constexpr (IsVector<T>::value) {
            if (!j.is_array()) return false;
            T list;
            for (size_t i = 0; i < j.size(); ++i) {
                typename T::value_type e{};
                if (Decode(j[i], e, path + "[" + std::to_string(i) + "]")) list.push_back(std::move(e));
            }
            v = std::move(list);
            return true;
        } else {
            static_assert(Record<T>, "JSON record field of an unsupported type");
            if (!j.is_object()) return false;
            Reader nested(j, path + ".", problems_);
            v.Fields(nested);
            return true;
        }
    }

    template <class T>
    static bool DecodeInteger(const Value& j, T& v) {
        using L = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(L::max())) return false;
            v = static_cast<T>(u);
            return true;
        }
        if (j.is_number_integer()) {
            int64_t n = j.get<int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (n < 0 || static_cast<uint64_t>(n) > static_cast<uint64_t>(L::max())) return false;
            } else {
                if (n < static_cast<int64_t>(L::min()) || n > static_cast<int64_t>(L::max())) return false;
            }
            v = static_cast<T>(n);
            return true;
        }
        if (j.is_number_float()) {  // 5.0 reads as 5; 5.5 or 1e30 do not
            double d = j.get<double>();
            if (!std::isfinite(d) || d != std::trunc(d)) return false;
            if (d < static_cast<double>(L::min()) || d > static_cast<double>(L::max())) return false;
            v = static_cast<T>(d);
            return true;
        }
        return false;
    }

    const Value& in_;
    std::string prefix_;
    std::vector<std::string>* problems_;
};

}  // namespace detail

template <class R>
Ordered ToJson(const R& record) {
    static_assert(Record<R>, "a JSON record needs template <class F> void Fields(F&)");
    Ordered out = Ordered::object();
    detail::Writer w(out);
    const_cast<R&>(record).Fields(w);  // the writer only reads
    return out;
}

template <class R>
bool FromJson(const Value& in, R& record, std::vector<std::string>* problems) {
    static_assert(Record<R>, "a JSON record needs template <class F> void Fields(F&)");
    if (!in.is_object()) return false;
    detail::Reader r(in, "", problems);
    record.Fields(r);
    return true;
}

}  // namespace eng::Json
