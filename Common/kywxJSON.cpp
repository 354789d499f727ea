// JSON files through nlohmann's insertion-ordered json and wx streams.
#include "kywxJSON.h"

#include "Platform.h"
#include "kywxFileCommon.h"

#include <wx/log.h>
#include <wx/wxcrt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <stdexcept>

namespace {

// The Bureau's files nest four levels deep. Anything far deeper is no
// observation file, and would overflow the stack when serialised.
constexpr int kMaxJsonDepth = 256;

struct TooDeep : std::runtime_error {
    TooDeep() : std::runtime_error(" nesting deeper than 256 levels") {}
};

// The library's message without its bracketed identifier.
wxString LibraryMessage(const char* what)
{
    wxString text = wxString::FromUTF8(what);
    if (text.empty())
        text = wxString(what, wxConvISO8859_1);
    const int pos = text.Find(']');
    if (pos != wxNOT_FOUND && pos > 0)
        text = text.Mid(static_cast<size_t>(pos) + 1);
    return text;
}

// The member key of obj, or nullptr when obj is no object or lacks it.
const ordered_json* FindMember(const ordered_json& obj, const wxString& key)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key.utf8_string());
    return it == obj.end() ? nullptr : &*it;
}

// A member as UTF-8 text: strings as they are, null as the empty text, any
// other value as its compact JSON text.
std::string MemberText(const ordered_json* member)
{
    if (!member || member->is_null())
        return std::string();
    if (member->is_string())
        return member->get_ref<const std::string&>();
    return member->dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

void SaveFailed(const wxString& path)
{
    wxLogError("Error saving to JSON file:\n%s", path);
}

}  // namespace

bool kyJSON::LoadJSONFromFile(wxInputStream& stream, ordered_json& value)
{
    if (!stream.IsOk()) {
        wxLogError("JSON file input stream error!");
        return false;
    }

    std::string text;
    char buffer[65536];
    for (;;) {
        stream.Read(buffer, sizeof buffer);
        const size_t got = stream.LastRead();
        if (got == 0)
            break;
        text.append(buffer, got);
    }
    if (stream.GetLastError() == wxSTREAM_READ_ERROR) {
        wxLogError("JSON file input stream error!");
        return false;
    }

    const ordered_json::parser_callback_t limitDepth =
        [](int depth, ordered_json::parse_event_t event, ordered_json&) {
            if ((event == ordered_json::parse_event_t::object_start ||
                 event == ordered_json::parse_event_t::array_start) &&
                depth >= kMaxJsonDepth)
                throw TooDeep();
            return true;
        };

    try {
        ordered_json parsed = ordered_json::parse(text, limitDepth);
        value.swap(parsed);
        return true;
    } catch (const std::exception& e) {
        wxLogError("JSON: %s", LibraryMessage(e.what()));
        return false;
    }
}

bool kyJSON::SaveJSONToFile(const wxFileName& file, const ordered_json& value)
{
    const wxString path = file.GetFullPath();
    if (!file.IsOk() || file.GetFullName().empty()) {
        SaveFailed(path);
        return false;
    }

    // Serialise first: a value the library cannot write leaves no file behind.
    std::string text;
    try {
        text = value.dump(3);
    } catch (const std::exception& e) {
        wxLogError("JSON output error:\n%s", LibraryMessage(e.what()).Trim(false));
        return false;
    }
    text = "\xEF\xBB\xBF" + WithCrLf(text);

    // Through a symbolic link the file it names is written; the link stays.
    wxString target;
    if (!Platform::WritableTarget(path, target)) {
        kyFileCommon::OpenFailedMessage(path);
        SaveFailed(path);
        return false;
    }

    // Write a temporary file beside the target and rename it over the target,
    // so that a failed write never destroys the file being replaced. Where no
    // file can be made beside it, the file is written in place.
    // A link that leads nowhere yet is written through as well: the file it
    // names is made, and the link stays.
    const bool inPlace = target == path && Platform::IsSymbolicLink(path);
    wxString temp;
    FILE* out = nullptr;
    for (int n = 0; n < 1000 && !out && !inPlace; ++n) {
        temp = target + wxString::Format(".%d.tmp", n);
        out = wxFopen(temp, "wbx");
        if (!out && errno != EEXIST)
            break;
    }
    if (!out) {
        temp.clear();
        out = wxFopen(target, "wb");
    }
    if (!out) {
        kyFileCommon::OpenFailedMessage(path);
        SaveFailed(path);
        return false;
    }

    if (!temp.empty())
        Platform::KeepPermissions(target, out);

    bool ok = fwrite(text.data(), 1, text.size(), out) == text.size();
    ok = Platform::SyncFile(out) && ok;
    ok = fclose(out) == 0 && ok;
    if (!temp.empty()) {
        ok = ok && Platform::ReplaceFileAtomically(temp, target);
        if (ok)
            Platform::SyncFolder(wxFileName(target).GetPath());
        else
            std::remove(temp.fn_str());
    }
    if (!ok) {
        kyFileCommon::FileWriteErrorMessage(path);
        SaveFailed(path);
        return false;
    }
    return true;
}

wxString kyJSON::GetString(const ordered_json& object, const wxString& key)
{
    return wxString::FromUTF8(MemberText(FindMember(object, key)));
}

std::string kyJSON::GetStdString(const ordered_json& object, const wxString& key)
{
    return MemberText(FindMember(object, key));
}

void kyJSON::GetDouble(const ordered_json& object, const wxString& key, double* out)
{
    const ordered_json* member = FindMember(object, key);
    if (member && member->is_number() && out)
        *out = member->get<double>();
}

void kyJSON::GetInt(const ordered_json& object, const wxString& key, int* out)
{
    const ordered_json* member = FindMember(object, key);
    if (!member || !out)
        return;
    // Integers beyond the range of int are treated like any other unusable value.
    if (member->is_number_unsigned()) {
        const auto v = member->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(INT_MAX))
            *out = static_cast<int>(v);
    } else if (member->is_number_integer()) {
        const auto v = member->get<std::int64_t>();
        if (v >= INT_MIN && v <= INT_MAX)
            *out = static_cast<int>(v);
    }
}

std::string kyJSON::ToUTF8(const wxString& text)
{
    return text.utf8_string();
}
