#pragma once
// What the update service's answer asks for. The answer is a JSON object:
//   "code" 0 (or anything that is not a number): "ret" describes the offered packages;
//   "code" 1: everything is up to date (shown only for a manual check); other codes: nothing.
// "ret"/"type" must be the string "0" and "ret"/"deployment" a non-empty, comma-separated list
// of kinds ("client", "html", "firmware"; empty pieces are kept and match nothing).
#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

struct UpdateAnswer
{
    enum class Action { Nothing, OfferUpdate, ShowLatest };

    // A check the user asked for always ends in an answer: an answer that offers nothing to
    // show (unreadable, no "code", an unknown code, no usable offer) is a bad answer then.
    bool badAnswer = false;
    Action action = Action::Nothing;
    bool foundNewVersion = false;  // "code" 0 with a "ret": FindNewVersion is emitted
    QJsonObject packageInfo;       // "ret"
    QStringList kinds;             // "deployment", split

    static UpdateAnswer interpret(const QByteArray& body, bool manual);
};
