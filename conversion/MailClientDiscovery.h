#pragma once
// The user's mail program as the desktop knows it: the default handler of mailto links
// (`xdg-mime query default x-scheme-handler/mailto`, from the user's and the system's
// mimeapps.list) and the name its desktop entry gives it. xdg-email hands messages to the same
// program, so what is found here is what the message reaches.
#include <QString>

struct MailClient {
    QString desktopId;  // "thunderbird.desktop"; empty when the desktop knows no mail program
    QString name;  // the entry's Name ("Thunderbird"), or the id when the entry has none
};

class CMailClientDiscovery {
public:
    // Asks xdg-mime; an empty client when it is missing, fails or names nothing.
    static MailClient DefaultMailClient();
    // The Name of the desktop entry id in the applications folders of the XDG data folders;
    // empty when there is no such entry or it has no name.
    static QString EntryName(const QString& desktopId);
};
