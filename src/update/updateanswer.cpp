/*
 * Turns the update service's reply body into an UpdateAnswer: read parses the JSON and picks an
 * action, and interpret then marks a manual check whose answer picked nothing as a bad answer.
 */
#include "update/updateanswer.h"

#include <QJsonDocument>

namespace {

UpdateAnswer read(const QByteArray& body, bool manual)
{
    UpdateAnswer answer;
    using Action = UpdateAnswer::Action;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return answer;
    const QJsonObject object = document.object();
    if (!object.contains(QLatin1String("code")))
        return answer;
    const int code = object.value(QLatin1String("code")).toInt();  // not a number: 0
    if (code == 0) {
        if (!object.contains(QLatin1String("ret")))
            return answer;
        // Set before "type" and "deployment" are checked, so an offer with an empty deployment
        // still counts as found while its action stays Nothing.
        answer.foundNewVersion = true;
        answer.packageInfo = object.value(QLatin1String("ret")).toObject();
        const QString type = answer.packageInfo.value(QLatin1String("type")).toString();
        const QString deployment =
            answer.packageInfo.value(QLatin1String("deployment")).toString();
        if (deployment.isEmpty())
            return answer;
        // With KeepEmptyParts, "client,,html" gives three kinds, the middle one empty.
        answer.kinds = deployment.split(QLatin1Char(','), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (type == QLatin1String("0"))
            answer.action = Action::OfferUpdate;
    } else if (code == 1 && manual) {
        answer.action = Action::ShowLatest;
    }
    return answer;
}

} // namespace

UpdateAnswer UpdateAnswer::interpret(const QByteArray& body, bool manual)
{
    UpdateAnswer answer = read(body, manual);
    // A manual check answered with code 2 gets Nothing and so a bad answer; an automatic check is
    // never a bad answer.
    answer.badAnswer = manual && answer.action == Action::Nothing;
    return answer;
}
