/*
 * Holds one process-wide asker pointer, read and swapped atomically, and falls back to a built-in
 * asker answering wxNO while the pointer is null.
 */
#include "UserAsker.h"

#include <wx/defs.h>

#include <atomic>

namespace {
class KeepStoredAsker : public UserAsker {
public:
    int Ask(const wxString&, const wxString&, long) override { return wxNO; }
};

KeepStoredAsker defaultAsker;
std::atomic<UserAsker*> current{nullptr};
}  // namespace

UserAsker& UserAsker::Get()
{
    UserAsker* asker = current.load();
    return asker ? *asker : defaultAsker;
}

UserAsker* UserAsker::Set(UserAsker* asker)
{
    return current.exchange(asker);
}
