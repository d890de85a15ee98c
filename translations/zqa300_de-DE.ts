<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CrashReportDialog</name>
    <message>
        <source>The program stopped unexpectedly.</source>
        <translation>Das Programm wurde unerwartet beendet.</translation>
    </message>
    <message>
        <source>No crash report could be saved: %1</source>
        <translation>Es konnte kein Absturzbericht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>A crash report was saved in:
%1</source>
        <translation>Ein Absturzbericht wurde gespeichert in:
%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>PagePackageInstaller</name>
    <message>
        <source>Update error!</source>
        <translation>Aktualisierungsfehler!</translation>
    </message>
    <message>
        <source>Failed to update velk :(
%1 is not accessible.</source>
        <translation>velk konnte nicht aktualisiert werden :(
%1 ist nicht zugänglich.</translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Open</source>
        <extracomment>Tray menu entry that shows the main window: a menu&apos;s word, not a door&apos;s.</extracomment>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Tray menu entry that ends the program: a menu&apos;s word (&quot;quit&quot;), not a door&apos;s.</extracomment>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Found the new version,update now?</source>
        <translation>Eine neue Version ist verfügbar. Jetzt aktualisieren?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Downloading package resources...</source>
        <translation>Update wird heruntergeladen …</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>Wird installiert …</translation>
    </message>
    <message>
        <source>The download is complete,Restart now?</source>
        <translation>Der Download ist abgeschlossen. Jetzt neu starten?</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>Jetzt neu starten</translation>
    </message>
    <message>
        <source>The current version is the latest version</source>
        <translation>Sie verwenden bereits die neueste Version</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>Aktualisierung abgeschlossen</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Updating the keyboard firmware, please do not unplug the keyboard</source>
        <translation>Die Firmware der Tastatur wird aktualisiert. Bitte die Tastatur nicht abziehen.</translation>
    </message>
    <message>
        <source>The keyboard did not enter firmware-update mode; nothing was written</source>
        <translation>Die Tastatur hat nicht in den Firmware-Update-Modus gewechselt; es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>Firmware written</source>
        <translation>Firmware geschrieben</translation>
    </message>
    <message>
        <source>Writing the firmware failed</source>
        <translation>Schreiben der Firmware fehlgeschlagen</translation>
    </message>
    <message>
        <source>Verified, starting the keyboard</source>
        <translation>Prüfung erfolgreich, die Tastatur startet</translation>
    </message>
    <message>
        <source>Verification failed, please update again</source>
        <translation>Prüfung fehlgeschlagen, bitte erneut aktualisieren</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</source>
        <translation>Die Firmware der Tastatur wird geschrieben. Bitte warten Sie, bis sie fertig ist, bevor Sie beenden.</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Programm</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>%1 update failed: %2</source>
        <translation>%1: Aktualisierung fehlgeschlagen. %2</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</source>
        <translation>Das Firmware-Update der Tastatur wurde unterbrochen; es ist jetzt abgeschlossen und die Tastatur neu gestartet.</translation>
    </message>
    <message>
        <source>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</source>
        <translation>Die Tastatur ist noch im Firmware-Update-Modus, und ihre Firmware konnte nicht erneut geschrieben werden. Bitte führen Sie das Update erneut aus.</translation>
    </message>
    <message>
        <source>ZQA300 Update</source>
        <translation>ZQA300-Aktualisierung</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Suche nach Aktualisierungen …</translation>
    </message>
    <message>
        <source>The update service could not be reached (%1). Please check the network and try again.</source>
        <translation>Der Aktualisierungsdienst ist nicht erreichbar (%1). Bitte prüfen Sie das Netzwerk und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The update service did not answer within %1 seconds. Please try again later.</source>
        <translation>Der Aktualisierungsdienst hat nicht innerhalb von %1 Sekunden geantwortet. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The update service answered with an error (HTTP %1). Please try again later.</source>
        <translation>Der Aktualisierungsdienst hat mit einem Fehler geantwortet (HTTP %1). Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>The update service sent an answer that could not be read. Please try again later.</source>
        <translation>Die Antwort des Aktualisierungsdienstes ist nicht lesbar. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message>
        <source>Writing block %1 of %2 (%3%), about %4 s left</source>
        <translation>Block %1 von %2 wird geschrieben (%3 %), noch etwa %4 s</translation>
    </message>
    <message>
        <source>Download failed, please check the network</source>
        <translation>Download fehlgeschlagen, bitte prüfen Sie die Netzwerkverbindung.</translation>
    </message>
    <message>
        <source>the update server answered with status %1; nothing was downloaded.</source>
        <translation>Der Update-Server antwortete mit Status %1; es wurde nichts heruntergeladen.</translation>
    </message>
    <message>
        <source>the update server sent no data for 30 seconds; the download was stopped.</source>
        <translation>Der Update-Server hat 30 Sekunden lang keine Daten gesendet; der Download wurde beendet.</translation>
    </message>
    <message>
        <source>the update server redirected too often or to an address that is not http or https.</source>
        <translation>Der Update-Server leitete zu oft oder an eine Adresse ohne http/https weiter.</translation>
    </message>
    <message>
        <source>this program has no update key, so the package cannot be checked and was refused.</source>
        <translation>Dieses Programm hat keinen Update-Schlüssel; das Paket kann nicht geprüft werden und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the package is not signed by the maker and was refused.</source>
        <translation>Das Paket ist nicht vom Hersteller signiert und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the package is of another kind than offered and was refused.</source>
        <translation>Das Paket ist von einer anderen Art als angeboten und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the package is damaged (its checksum does not match) and was refused.</source>
        <translation>Das Paket ist beschädigt (die Prüfsumme stimmt nicht) und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the package does not name its version and was refused.</source>
        <translation>Das Paket nennt keine Version und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the package (version %1) is older than the installed version %2 and was refused.</source>
        <translation>Das Paket (Version %1) ist älter als die installierte Version %2 und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</source>
        <translation>Die Version &quot;%1&quot; des Pakets ist keine Versionsnummer (%2); es wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</source>
        <translation>Die installierte Version &quot;%1&quot; ist nicht lesbar (%2); das Paket kann nicht daran geprüft werden und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the package could not be unpacked and was refused.</source>
        <translation>Das Paket konnte nicht entpackt werden und wurde abgelehnt.</translation>
    </message>
    <message>
        <source>the disk is full; the package could not be saved.</source>
        <translation>Der Datenträger ist voll; das Paket konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>a file could not be written: %1</source>
        <translation>Eine Datei konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>%1 is in use by another program; the installation was cancelled and nothing was changed.</source>
        <translation>%1 wird von einem anderen Programm verwendet; die Installation wurde abgebrochen, nichts wurde geändert.</translation>
    </message>
    <message>
        <source>the updater could not be prepared (%1); the program update was not staged.</source>
        <translation>Das Aktualisierungsprogramm konnte nicht vorbereitet werden (%1); das Programm-Update steht nicht bereit.</translation>
    </message>
    <message>
        <source>no keyboard is connected; the firmware was not written.</source>
        <translation>Es ist keine Tastatur angeschlossen; die Firmware wurde nicht geschrieben.</translation>
    </message>
    <message>
        <source>The program&apos;s page is being updated. Please wait until it has finished before you exit.</source>
        <translation>Die Seite des Programms wird gerade aktualisiert. Bitte warten Sie, bis dies abgeschlossen ist, bevor Sie das Programm beenden.</translation>
    </message>
</context>
<context>
    <name>velk</name>
    <message>
        <source>Your profile changes could not be saved.</source>
        <translation>Ihre Profiländerungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</source>
        <translation>Ihre Profiländerungen (%1) konnten nicht gespeichert werden. Sie wurden gesondert aufbewahrt; das Programm bietet sie beim nächsten Start an.</translation>
    </message>
</context>
</TS>
