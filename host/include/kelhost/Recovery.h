// The recovery file of an editing session: the page as a save would write it
// now, kept beside the document ("page.xml" -> "page.xml.kelrecover") and
// rewritten after every change, so that a crash loses at most the last one.
// It is written through the same temporary-file-and-rename path as a save, so
// a crash while writing it leaves the previous one whole.
#pragma once

#include <cstdint>
#include <string>

namespace kelhost {

class Session;

constexpr const char* kRecoverySuffix = ".kelrecover";

// The recovery file that belongs to a save target.
std::string RecoveryPathFor(const std::string& target);

// The recovery file of target when it exists and is newer than the document
// it would replace: target itself, or reference (the file that was opened)
// while target does not exist yet. Empty otherwise.
std::string FindNewerRecovery(const std::string& target, const std::string& reference);

// Opens a recovery file in the session in place of its document: the image is
// the one the recovery file names (or imageOverride), saves still go to
// target, and the session has unsaved changes. On failure the session is
// left as it was and error names the file.
bool RestoreRecovery(Session& session, const std::string& recoveryPath, const std::string& imageOverride,
                     const std::string& target, std::string& error);

// Keeps the recovery file of a session in step with its unsaved changes.
class RecoveryFile {
public:
    explicit RecoveryFile(Session& session);

    // Takes over a recovery file that was just restored: it is ours to
    // rewrite and to remove.
    void Adopt(const std::string& path);

    // Call after every event. Writes the file when the page changed since the
    // last write and has unsaved changes; removes the one written before when
    // nothing is left to recover (saved, or undone back to the saved state).
    // False, with error, when writing or removing failed; a failed write is
    // tried again at the next change.
    bool Update(std::string& error);

    // A clean end of the session: the recovery file goes.
    void Discard();

    // The file for the session's current target.
    std::string Path() const;
    bool Written() const { return m_written; }

private:
    bool Remove(std::string& error);

    Session& m_session;
    std::string m_path;           // the file written last
    bool m_written = false;       // m_path holds our latest state
    std::uint64_t m_serial = 0;   // the page revision written
    std::uint64_t m_failedSerial = 0;  // the revision whose write failed
};

}  // namespace kelhost
