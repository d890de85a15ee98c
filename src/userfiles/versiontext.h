#pragma once
// The one version grammar of packages and installations: numbers separated by dots ("1",
// "1.2", "1.2.0"), compared number by number with missing numbers read as 0, so "1.2" and
// "1.2.0" are the same version. Anything else (a suffix such as "-rc1", letters, spaces, an
// empty part, an empty text) is no version and is refused with its reason, never guessed at.
#include <QString>
#include <QVector>

#include <optional>

class VersionText
{
public:
    using Numbers = QVector<quint32>;

    // The numbers of text, trailing zeros dropped; nothing when text is no version, with the
    // reason in *reason.
    static std::optional<Numbers> parse(const QString& text, QString* reason = nullptr);
    // -1, 0 or 1 as a is older than, the same as or newer than b.
    static int compare(const Numbers& a, const Numbers& b);

    enum class Verdict { Accepted, OfferedInvalid, InstalledInvalid, Older };
    struct Judgement {
        Verdict verdict = Verdict::Accepted;
        QString reason;  // why a version is no version; empty otherwise
    };
    // Whether a package of version offered may replace what is installed: the same version (a
    // reinstall) and newer ones may, older ones may not, and neither text may break the
    // grammar (an unreadable record refuses rather than lets anything through).
    static Judgement judge(const QString& offered, const QString& installed);
};
