<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CrashReportDialog</name>
    <message>
        <source>The program stopped unexpectedly.</source>
        <translation>程序意外停止。</translation>
    </message>
    <message>
        <source>No crash report could be saved: %1</source>
        <translation>无法保存崩溃报告：%1</translation>
    </message>
    <message>
        <source>A crash report was saved in:
%1</source>
        <translation>崩溃报告已保存在：
%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>PagePackageInstaller</name>
    <message>
        <source>Update error!</source>
        <translation>更新错误！</translation>
    </message>
    <message>
        <source>Failed to update velk :(
%1 is not accessible.</source>
        <translation>无法更新 velk :(
无法访问 %1。</translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Open</source>
        <extracomment>Tray menu entry that shows the main window: a menu&apos;s word, not a door&apos;s.</extracomment>
        <translation>打开</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Tray menu entry that ends the program: a menu&apos;s word (&quot;quit&quot;), not a door&apos;s.</extracomment>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Found the new version,update now?</source>
        <translation>发现新版本，是否立即更新？</translation>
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
        <translation>正在下载更新资源…</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>正在安装…</translation>
    </message>
    <message>
        <source>The download is complete,Restart now?</source>
        <translation>下载完成，是否立即重启？</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>立即重启</translation>
    </message>
    <message>
        <source>The current version is the latest version</source>
        <translation>当前已是最新版本</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>更新完成</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Updating the keyboard firmware, please do not unplug the keyboard</source>
        <translation>正在更新固件，请勿插拔键盘</translation>
    </message>
    <message>
        <source>The keyboard did not enter firmware-update mode; nothing was written</source>
        <translation>键盘未进入固件更新模式，未写入任何内容</translation>
    </message>
    <message>
        <source>Firmware written</source>
        <translation>更新成功</translation>
    </message>
    <message>
        <source>Writing the firmware failed</source>
        <translation>更新失败</translation>
    </message>
    <message>
        <source>Verified, starting the keyboard</source>
        <translation>校验成功，正在启动设备</translation>
    </message>
    <message>
        <source>Verification failed, please update again</source>
        <translation>校验失败，请重新更新</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</source>
        <translation>正在写入键盘固件，请等待完成后再关闭。</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页面</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>固件</translation>
    </message>
    <message>
        <source>%1 update failed: %2</source>
        <translation>%1更新失败：%2</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</source>
        <translation>键盘固件更新曾被中断，现已完成，键盘已重新启动。</translation>
    </message>
    <message>
        <source>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</source>
        <translation>键盘仍处于固件更新模式，固件未能重新写入。请重新运行更新。</translation>
    </message>
    <message>
        <source>ZQA300 Update</source>
        <translation>ZQA300 更新</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>正在检查更新…</translation>
    </message>
    <message>
        <source>The update service could not be reached (%1). Please check the network and try again.</source>
        <translation>无法连接更新服务（%1）。请检查网络后重试。</translation>
    </message>
    <message>
        <source>The update service did not answer within %1 seconds. Please try again later.</source>
        <translation>更新服务在 %1 秒内没有响应。请稍后重试。</translation>
    </message>
    <message>
        <source>The update service answered with an error (HTTP %1). Please try again later.</source>
        <translation>更新服务返回错误（HTTP %1）。请稍后重试。</translation>
    </message>
    <message>
        <source>The update service sent an answer that could not be read. Please try again later.</source>
        <translation>更新服务的回复无法识别。请稍后重试。</translation>
    </message>
    <message>
        <source>Writing block %1 of %2 (%3%), about %4 s left</source>
        <translation>正在写入第 %1/%2 块（%3%），约剩 %4 秒</translation>
    </message>
    <message>
        <source>Download failed, please check the network</source>
        <translation>下载失败，请检查网络</translation>
    </message>
    <message>
        <source>the update server answered with status %1; nothing was downloaded.</source>
        <translation>更新服务器返回状态 %1，未下载任何内容。</translation>
    </message>
    <message>
        <source>the update server sent no data for 30 seconds; the download was stopped.</source>
        <translation>更新服务器 30 秒未发送数据，下载已停止。</translation>
    </message>
    <message>
        <source>the update server redirected too often or to an address that is not http or https.</source>
        <translation>更新服务器重定向次数过多，或重定向到非 http/https 地址。</translation>
    </message>
    <message>
        <source>this program has no update key, so the package cannot be checked and was refused.</source>
        <translation>本程序没有更新密钥，无法校验更新包，已拒绝。</translation>
    </message>
    <message>
        <source>the package is not signed by the maker and was refused.</source>
        <translation>更新包不是厂商签名的，已拒绝。</translation>
    </message>
    <message>
        <source>the package is of another kind than offered and was refused.</source>
        <translation>更新包类型与提供的不符，已拒绝。</translation>
    </message>
    <message>
        <source>the package is damaged (its checksum does not match) and was refused.</source>
        <translation>更新包已损坏（校验和不符），已拒绝。</translation>
    </message>
    <message>
        <source>the package does not name its version and was refused.</source>
        <translation>更新包未注明版本，已拒绝。</translation>
    </message>
    <message>
        <source>the package (version %1) is older than the installed version %2 and was refused.</source>
        <translation>更新包版本 %1 低于已安装的版本 %2，已拒绝。</translation>
    </message>
    <message>
        <source>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</source>
        <translation>更新包的版本“%1”不是有效的版本号（%2），已拒绝。</translation>
    </message>
    <message>
        <source>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</source>
        <translation>无法读取已安装的版本“%1”（%2），无法核对更新包，已拒绝。</translation>
    </message>
    <message>
        <source>the package could not be unpacked and was refused.</source>
        <translation>更新包无法解压，已拒绝。</translation>
    </message>
    <message>
        <source>the disk is full; the package could not be saved.</source>
        <translation>磁盘已满，无法保存更新包。</translation>
    </message>
    <message>
        <source>a file could not be written: %1</source>
        <translation>无法写入文件：%1</translation>
    </message>
    <message>
        <source>%1 is in use by another program; the installation was cancelled and nothing was changed.</source>
        <translation>%1 正被其他程序使用，安装已取消，未做任何更改。</translation>
    </message>
    <message>
        <source>the updater could not be prepared (%1); the program update was not staged.</source>
        <translation>无法准备更新程序（%1），程序更新未就绪。</translation>
    </message>
    <message>
        <source>no keyboard is connected; the firmware was not written.</source>
        <translation>未连接键盘，固件未写入。</translation>
    </message>
    <message>
        <source>The program&apos;s page is being updated. Please wait until it has finished before you exit.</source>
        <translation>正在更新程序页面，请等待更新完成后再退出。</translation>
    </message>
</context>
<context>
    <name>velk</name>
    <message>
        <source>Your profile changes could not be saved.</source>
        <translation>无法保存配置的更改。</translation>
    </message>
    <message>
        <source>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</source>
        <translation>无法保存配置的更改（%1）。更改已另存，下次启动时可恢复。</translation>
    </message>
</context>
</TS>
