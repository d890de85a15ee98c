<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CrashReportDialog</name>
    <message>
        <source>The program stopped unexpectedly.</source>
        <translation>The program stopped unexpectedly.</translation>
    </message>
    <message>
        <source>No crash report could be saved: %1</source>
        <translation>No crash report could be saved: %1</translation>
    </message>
    <message>
        <source>A crash report was saved in:
%1</source>
        <translation>A crash report was saved in:
%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>PagePackageInstaller</name>
    <message>
        <source>Update error!</source>
        <translation>Update error!</translation>
    </message>
    <message>
        <source>Failed to update velk :(
%1 is not accessible.</source>
        <translation>Failed to update velk :(
%1 is not accessible.</translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Open</source>
        <extracomment>Tray menu entry that shows the main window: a menu&apos;s word, not a door&apos;s.</extracomment>
        <translation>Open</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Tray menu entry that ends the program: a menu&apos;s word (&quot;quit&quot;), not a door&apos;s.</extracomment>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Found the new version,update now?</source>
        <translation>Found the new version,update now?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Downloading package resources...</source>
        <translation>Downloading package resources...</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>Installing...</translation>
    </message>
    <message>
        <source>The download is complete,Restart now?</source>
        <translation>The download is complete,Restart now?</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>Restart Now</translation>
    </message>
    <message>
        <source>The current version is the latest version</source>
        <translation>The current version is the latest version</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>Update Complete</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Updating the keyboard firmware, please do not unplug the keyboard</source>
        <translation>Updating the keyboard firmware, please do not unplug the keyboard</translation>
    </message>
    <message>
        <source>The keyboard did not enter firmware-update mode; nothing was written</source>
        <translation>The keyboard did not enter firmware-update mode; nothing was written</translation>
    </message>
    <message>
        <source>Firmware written</source>
        <translation>Firmware written</translation>
    </message>
    <message>
        <source>Writing the firmware failed</source>
        <translation>Writing the firmware failed</translation>
    </message>
    <message>
        <source>Verified, starting the keyboard</source>
        <translation>Verified, starting the keyboard</translation>
    </message>
    <message>
        <source>Verification failed, please update again</source>
        <translation>Verification failed, please update again</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</source>
        <translation>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message>
        <source>%1 update failed: %2</source>
        <translation>%1 update failed: %2</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</source>
        <translation>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</translation>
    </message>
    <message>
        <source>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</source>
        <translation>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</translation>
    </message>
    <message>
        <source>ZQA300 Update</source>
        <translation>ZQA300 Update</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>The update service could not be reached (%1). Please check the network and try again.</source>
        <translation>The update service could not be reached (%1). Please check the network and try again.</translation>
    </message>
    <message>
        <source>The update service did not answer within %1 seconds. Please try again later.</source>
        <translation>The update service did not answer within %1 seconds. Please try again later.</translation>
    </message>
    <message>
        <source>The update service answered with an error (HTTP %1). Please try again later.</source>
        <translation>The update service answered with an error (HTTP %1). Please try again later.</translation>
    </message>
    <message>
        <source>The update service sent an answer that could not be read. Please try again later.</source>
        <translation>The update service sent an answer that could not be read. Please try again later.</translation>
    </message>
    <message>
        <source>Writing block %1 of %2 (%3%), about %4 s left</source>
        <translation>Writing block %1 of %2 (%3%), about %4 s left</translation>
    </message>
    <message>
        <source>Download failed, please check the network</source>
        <translation>Download failed, please check the network</translation>
    </message>
    <message>
        <source>the update server answered with status %1; nothing was downloaded.</source>
        <translation>the update server answered with status %1; nothing was downloaded.</translation>
    </message>
    <message>
        <source>the update server sent no data for 30 seconds; the download was stopped.</source>
        <translation>the update server sent no data for 30 seconds; the download was stopped.</translation>
    </message>
    <message>
        <source>the update server redirected too often or to an address that is not http or https.</source>
        <translation>the update server redirected too often or to an address that is not http or https.</translation>
    </message>
    <message>
        <source>this program has no update key, so the package cannot be checked and was refused.</source>
        <translation>this program has no update key, so the package cannot be checked and was refused.</translation>
    </message>
    <message>
        <source>the package is not signed by the maker and was refused.</source>
        <translation>the package is not signed by the maker and was refused.</translation>
    </message>
    <message>
        <source>the package is of another kind than offered and was refused.</source>
        <translation>the package is of another kind than offered and was refused.</translation>
    </message>
    <message>
        <source>the package is damaged (its checksum does not match) and was refused.</source>
        <translation>the package is damaged (its checksum does not match) and was refused.</translation>
    </message>
    <message>
        <source>the package does not name its version and was refused.</source>
        <translation>the package does not name its version and was refused.</translation>
    </message>
    <message>
        <source>the package (version %1) is older than the installed version %2 and was refused.</source>
        <translation>the package (version %1) is older than the installed version %2 and was refused.</translation>
    </message>
    <message>
        <source>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</source>
        <translation>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</translation>
    </message>
    <message>
        <source>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</source>
        <translation>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</translation>
    </message>
    <message>
        <source>the package could not be unpacked and was refused.</source>
        <translation>the package could not be unpacked and was refused.</translation>
    </message>
    <message>
        <source>the disk is full; the package could not be saved.</source>
        <translation>the disk is full; the package could not be saved.</translation>
    </message>
    <message>
        <source>a file could not be written: %1</source>
        <translation>a file could not be written: %1</translation>
    </message>
    <message>
        <source>%1 is in use by another program; the installation was cancelled and nothing was changed.</source>
        <translation>%1 is in use by another program; the installation was cancelled and nothing was changed.</translation>
    </message>
    <message>
        <source>the updater could not be prepared (%1); the program update was not staged.</source>
        <translation>the updater could not be prepared (%1); the program update was not staged.</translation>
    </message>
    <message>
        <source>no keyboard is connected; the firmware was not written.</source>
        <translation>no keyboard is connected; the firmware was not written.</translation>
    </message>
    <message>
        <source>The program&apos;s page is being updated. Please wait until it has finished before you exit.</source>
        <translation>The program&apos;s page is being updated. Please wait until it has finished before you exit.</translation>
    </message>
</context>
<context>
    <name>velk</name>
    <message>
        <source>Your profile changes could not be saved.</source>
        <translation>Your profile changes could not be saved.</translation>
    </message>
    <message>
        <source>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</source>
        <translation>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</translation>
    </message>
</context>
</TS>
