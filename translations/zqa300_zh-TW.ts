<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name>CrashReportDialog</name>
    <message>
        <source>The program stopped unexpectedly.</source>
        <translation>程式意外停止。</translation>
    </message>
    <message>
        <source>No crash report could be saved: %1</source>
        <translation>無法儲存當機報告：%1</translation>
    </message>
    <message>
        <source>A crash report was saved in:
%1</source>
        <translation>當機報告已儲存在：
%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打開資料夾</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>PagePackageInstaller</name>
    <message>
        <source>Update error!</source>
        <translation>更新錯誤！</translation>
    </message>
    <message>
        <source>Failed to update velk :(
%1 is not accessible.</source>
        <translation>無法更新 velk :(
無法存取 %1。</translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Open</source>
        <extracomment>Tray menu entry that shows the main window: a menu&apos;s word, not a door&apos;s.</extracomment>
        <translation>打開</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Tray menu entry that ends the program: a menu&apos;s word (&quot;quit&quot;), not a door&apos;s.</extracomment>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Found the new version,update now?</source>
        <translation>發現新版本，是否立即更新？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Downloading package resources...</source>
        <translation>正在下載更新資源…</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>正在安裝…</translation>
    </message>
    <message>
        <source>The download is complete,Restart now?</source>
        <translation>下載完成，是否立即重新啟動？</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>立即重新啟動</translation>
    </message>
    <message>
        <source>The current version is the latest version</source>
        <translation>目前已是最新版本</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>更新完成</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <source>Updating the keyboard firmware, please do not unplug the keyboard</source>
        <translation>正在更新韌體，請勿插拔鍵盤</translation>
    </message>
    <message>
        <source>The keyboard did not enter firmware-update mode; nothing was written</source>
        <translation>鍵盤未進入韌體更新模式，未寫入任何內容</translation>
    </message>
    <message>
        <source>Firmware written</source>
        <translation>寫入成功</translation>
    </message>
    <message>
        <source>Writing the firmware failed</source>
        <translation>寫入失敗</translation>
    </message>
    <message>
        <source>Verified, starting the keyboard</source>
        <translation>校驗成功，正在啟動裝置</translation>
    </message>
    <message>
        <source>Verification failed, please update again</source>
        <translation>校驗失敗，請重新更新</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</source>
        <translation>正在寫入鍵盤韌體，請等待完成後再關閉。</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程式</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>頁面</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>韌體</translation>
    </message>
    <message>
        <source>%1 update failed: %2</source>
        <translation>%1更新失敗：%2</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</source>
        <translation>鍵盤韌體更新曾被中斷，現已完成，鍵盤已重新啟動。</translation>
    </message>
    <message>
        <source>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</source>
        <translation>鍵盤仍處於韌體更新模式，韌體未能重新寫入。請重新執行更新。</translation>
    </message>
    <message>
        <source>ZQA300 Update</source>
        <translation>ZQA300 更新</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在檢查更新…</translation>
    </message>
    <message>
        <source>The update service could not be reached (%1). Please check the network and try again.</source>
        <translation>無法連線更新服務（%1）。請檢查網路後重試。</translation>
    </message>
    <message>
        <source>The update service did not answer within %1 seconds. Please try again later.</source>
        <translation>更新服務在 %1 秒內沒有回應。請稍後重試。</translation>
    </message>
    <message>
        <source>The update service answered with an error (HTTP %1). Please try again later.</source>
        <translation>更新服務傳回錯誤（HTTP %1）。請稍後重試。</translation>
    </message>
    <message>
        <source>The update service sent an answer that could not be read. Please try again later.</source>
        <translation>無法識別更新服務的回覆。請稍後重試。</translation>
    </message>
    <message>
        <source>Writing block %1 of %2 (%3%), about %4 s left</source>
        <translation>正在寫入第 %1/%2 塊（%3%），約剩 %4 秒</translation>
    </message>
    <message>
        <source>Download failed, please check the network</source>
        <translation>下載失敗，請檢查網路</translation>
    </message>
    <message>
        <source>the update server answered with status %1; nothing was downloaded.</source>
        <translation>更新伺服器回應狀態 %1，未下載任何內容。</translation>
    </message>
    <message>
        <source>the update server sent no data for 30 seconds; the download was stopped.</source>
        <translation>更新伺服器 30 秒未傳送資料，下載已停止。</translation>
    </message>
    <message>
        <source>the update server redirected too often or to an address that is not http or https.</source>
        <translation>更新伺服器重新導向次數過多，或導向非 http/https 位址。</translation>
    </message>
    <message>
        <source>this program has no update key, so the package cannot be checked and was refused.</source>
        <translation>本程式沒有更新金鑰，無法驗證更新套件，已拒絕。</translation>
    </message>
    <message>
        <source>the package is not signed by the maker and was refused.</source>
        <translation>更新套件不是廠商簽署的，已拒絕。</translation>
    </message>
    <message>
        <source>the package is of another kind than offered and was refused.</source>
        <translation>更新套件類型與提供的不符，已拒絕。</translation>
    </message>
    <message>
        <source>the package is damaged (its checksum does not match) and was refused.</source>
        <translation>更新套件已損壞（校驗和不符），已拒絕。</translation>
    </message>
    <message>
        <source>the package does not name its version and was refused.</source>
        <translation>更新套件未註明版本，已拒絕。</translation>
    </message>
    <message>
        <source>the package (version %1) is older than the installed version %2 and was refused.</source>
        <translation>更新套件版本 %1 比已安裝的版本 %2 舊，已拒絕。</translation>
    </message>
    <message>
        <source>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</source>
        <translation>更新套件的版本「%1」不是有效的版本號（%2），已拒絕。</translation>
    </message>
    <message>
        <source>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</source>
        <translation>無法讀取已安裝的版本「%1」（%2），無法核對更新套件，已拒絕。</translation>
    </message>
    <message>
        <source>the package could not be unpacked and was refused.</source>
        <translation>更新套件無法解壓縮，已拒絕。</translation>
    </message>
    <message>
        <source>the disk is full; the package could not be saved.</source>
        <translation>磁碟已滿，無法儲存更新套件。</translation>
    </message>
    <message>
        <source>a file could not be written: %1</source>
        <translation>無法寫入檔案：%1</translation>
    </message>
    <message>
        <source>%1 is in use by another program; the installation was cancelled and nothing was changed.</source>
        <translation>%1 正被其他程式使用，安裝已取消，未做任何變更。</translation>
    </message>
    <message>
        <source>the updater could not be prepared (%1); the program update was not staged.</source>
        <translation>無法準備更新程式（%1），程式更新未就緒。</translation>
    </message>
    <message>
        <source>no keyboard is connected; the firmware was not written.</source>
        <translation>未連接鍵盤，韌體未寫入。</translation>
    </message>
    <message>
        <source>The program&apos;s page is being updated. Please wait until it has finished before you exit.</source>
        <translation>正在更新程式頁面，請等待更新完成後再結束。</translation>
    </message>
</context>
<context>
    <name>velk</name>
    <message>
        <source>Your profile changes could not be saved.</source>
        <translation>無法儲存設定檔的變更。</translation>
    </message>
    <message>
        <source>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</source>
        <translation>無法儲存設定檔的變更（%1）。變更已另外保存，下次啟動時可以還原。</translation>
    </message>
</context>
</TS>
