#pragma once
// Child processes that meet permission bits even when the tests run as
// root, whom they do not stop: the child drops to the user "nobody" between
// fork and exec.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace unprivileged {

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Makes `process` start as nobody, with `home` (a fresh folder, handed over
// to nobody) as its home and runtime folder. A child that cannot drop its
// privileges ends with status 126 before it runs anything. False when there
// is no such user or the folder cannot be handed over.
inline bool runAsNobody(QProcess& process, const QString& home)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return false;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const QByteArray homePath = QFile::encodeName(home);
    if (::chown(homePath.constData(), uid, gid) != 0 || ::chmod(homePath.constData(), 0700) != 0)
        return false;

    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
    });
    return true;
}

} // namespace unprivileged
