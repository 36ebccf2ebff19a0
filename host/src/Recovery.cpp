// The recovery file of an editing session.
#include "kelhost/Recovery.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "kelhost/Document.h"
#include "kelhost/PageImage.h"
#include "kelhost/Session.h"

namespace kelhost {

namespace fs = std::filesystem;

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace

std::string RecoveryPathFor(const std::string& target) {
    if (target.empty()) return std::string();
    return target + kRecoverySuffix;
}

std::string FindNewerRecovery(const std::string& target, const std::string& reference) {
    const std::string recovery = RecoveryPathFor(target);
    if (!IsFile(recovery)) return std::string();
    const std::string& document = IsFile(target) ? target : reference;
    // With no document at all the recovery file is all there is.
    if (!IsFile(document)) return recovery;
    std::error_code ec1, ec2;
    const auto recoveryTime = fs::last_write_time(recovery, ec1);
    const auto documentTime = fs::last_write_time(document, ec2);
    if (ec1 || ec2) return std::string();
    return recoveryTime > documentTime ? recovery : std::string();
}

bool RestoreRecovery(Session& session, const std::string& recoveryPath, const std::string& imageOverride,
                     const std::string& target, std::string& error) {
    auto doc = std::make_unique<Document>();
    if (!doc->LoadXml(recoveryPath, error)) return false;
    // A recovery file lies beside its document, so the image it names
    // resolves as the document's did.
    const std::string imagePath = imageOverride.empty() ? doc->ImagePath() : imageOverride;
    if (imagePath.empty()) {
        error = recoveryPath + ": the Page names no imageFilename; give the image on the command line";
        return false;
    }
    PageImage image;
    std::string why;
    if (!LoadPageImage(imagePath, image, why)) {
        error = recoveryPath + ": " + why;
        return false;
    }
    // The target is as much ours as it was before: a recovery file of a new
    // page beside someone else's file gives no right to replace that file.
    const bool owns = session.OwnsTarget() || target != session.Target();
    session.Adopt(std::move(doc), std::move(image), target, owns);
    // What was restored is not on disk under the target yet.
    session.Doc().Touch();
    return true;
}

RecoveryFile::RecoveryFile(Session& session) : m_session(session) {}

void RecoveryFile::Adopt(const std::string& path) {
    m_path = path;
    m_written = true;
    m_serial = m_session.Doc().Serial();
}

std::string RecoveryFile::Path() const { return RecoveryPathFor(m_session.Target()); }

bool RecoveryFile::Remove(std::string& error) {
    m_written = false;
    std::error_code ec;
    fs::remove(m_path, ec);
    if (ec) {
        error = "cannot remove the recovery file " + m_path + ": " + ec.message();
        return false;
    }
    return true;
}

bool RecoveryFile::Update(std::string& error) {
    const std::string path = Path();
    bool ok = true;
    // A save under another name moved the document: its old recovery file
    // belongs to nothing now.
    if (m_written && path != m_path) ok = Remove(error);
    if (path.empty()) return ok;
    if (!m_session.Modified()) return m_written ? Remove(error) && ok : ok;

    const std::uint64_t serial = m_session.Doc().Serial();
    if (m_written && serial == m_serial) return ok;
    // A failing disk is tried again at the next change, not at every event.
    if (serial == m_failedSerial && path == m_path) return ok;
    m_path = path;
    if (!m_session.Doc().Save(path, m_session.saveOptions, error)) {
        m_failedSerial = serial;
        return false;
    }
    m_written = true;
    m_serial = serial;
    m_failedSerial = 0;
    return ok;
}

void RecoveryFile::Discard() {
    std::error_code ec;
    if (m_written) fs::remove(m_path, ec);
    m_written = false;
    // A recovery file that was not restored goes too: quitting cleanly says
    // the page on disk is the one wanted.
    const std::string path = Path();
    if (!path.empty()) fs::remove(path, ec);
}

}  // namespace kelhost
