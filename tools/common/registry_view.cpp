#include "registry_view.h"

namespace tools {

namespace {

constexpr char kRedirect[] = "HKEY_LOCAL_MACHINE\\Software is HKEY_LOCAL_MACHINE\\Software\\WOW6432Node";

}  // namespace

std::string RegistryViewLine(const RegistryView& view, const std::string& program) {
    if (view.bits == 64)
        return "Registry view: 64-bit, the one the 64-bit " + program +
               " uses (in the 32-bit view, which the 32-bit " + program + " uses on 64-bit Windows, " +
               kRedirect + ")";
    if (view.wow64)
        return "Registry view: 32-bit, the one the 32-bit " + program + " uses on 64-bit Windows (" +
               kRedirect + ")";
    return "Registry view: the only one of 32-bit Windows, the one the 32-bit " + program + " uses";
}

void WriteRegistryView(JsonWriter& json, const RegistryView& view) {
    json.BeginObject().Key("bits").Int(view.bits).Key("wow64").Bool(view.wow64).EndObject();
}

}  // namespace tools
