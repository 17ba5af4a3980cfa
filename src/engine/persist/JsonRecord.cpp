#include "engine/persist/JsonRecord.h"

#include <charconv>

#include "engine/core/JsonText.h"

namespace eng::Json {

std::string Dump(const Ordered& value) {
    // Replace rather than throw on bad UTF-8: a stray byte must not cost the whole record.
    return value.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

bool Parse(std::string_view text, Value& out) {
    std::string err;
    return ParseJson(std::string(text), out, err);
}

double detail::FloatForText(float f) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    std::from_chars(buf, res.ptr, d);  // locale-free, unlike strtod
    return d;
}

}  // namespace eng::Json
