<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>CrashReportDialog</name>
    <message>
        <source>The program stopped unexpectedly.</source>
        <translation>プログラムが予期せず停止しました。</translation>
    </message>
    <message>
        <source>No crash report could be saved: %1</source>
        <translation>クラッシュレポートを保存できませんでした：%1</translation>
    </message>
    <message>
        <source>A crash report was saved in:
%1</source>
        <translation>クラッシュレポートの保存先：
%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>フォルダーを開く</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>PagePackageInstaller</name>
    <message>
        <source>Update error!</source>
        <translation>更新エラー！</translation>
    </message>
    <message>
        <source>Failed to update velk :(
%1 is not accessible.</source>
        <translation>velk を更新できませんでした :(
%1 にアクセスできません。</translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Open</source>
        <extracomment>Tray menu entry that shows the main window: a menu&apos;s word, not a door&apos;s.</extracomment>
        <translation>オープン</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Tray menu entry that ends the program: a menu&apos;s word (&quot;quit&quot;), not a door&apos;s.</extracomment>
        <translation>クローズ</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Found the new version,update now?</source>
        <translation>新しいバージョンがあります。今すぐ更新しますか？</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Downloading package resources...</source>
        <translation>更新データをダウンロードしています…</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>インストールしています…</translation>
    </message>
    <message>
        <source>The download is complete,Restart now?</source>
        <translation>ダウンロードが完了しました。今すぐ再起動しますか？</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>今すぐ再起動</translation>
    </message>
    <message>
        <source>The current version is the latest version</source>
        <translation>最新バージョンを使用しています</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>更新が完了しました</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>再試行</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Updating the keyboard firmware, please do not unplug the keyboard</source>
        <translation>キーボードのファームウェアを更新しています。キーボードを抜かないでください。</translation>
    </message>
    <message>
        <source>The keyboard did not enter firmware-update mode; nothing was written</source>
        <translation>キーボードがファームウェア更新モードになりませんでした。何も書き込まれていません。</translation>
    </message>
    <message>
        <source>Firmware written</source>
        <translation>書き込みが完了しました</translation>
    </message>
    <message>
        <source>Writing the firmware failed</source>
        <translation>書き込みに失敗しました</translation>
    </message>
    <message>
        <source>Verified, starting the keyboard</source>
        <translation>検証に成功しました。キーボードを起動しています</translation>
    </message>
    <message>
        <source>Verification failed, please update again</source>
        <translation>検証に失敗しました。もう一度更新してください</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</source>
        <translation>キーボードのファームウェアを書き込んでいます。完了してからクローズしてください。</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>プログラム</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>ページ</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>ファームウェア</translation>
    </message>
    <message>
        <source>%1 update failed: %2</source>
        <translation>%1の更新に失敗しました：%2</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</source>
        <translation>中断されていたキーボードのファームウェア更新を完了し、キーボードを再起動しました。</translation>
    </message>
    <message>
        <source>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</source>
        <translation>キーボードはファームウェア更新モードのままで、ファームウェアを書き直せませんでした。もう一度更新してください。</translation>
    </message>
    <message>
        <source>ZQA300 Update</source>
        <translation>ZQA300 アップデート</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>更新を確認しています…</translation>
    </message>
    <message>
        <source>The update service could not be reached (%1). Please check the network and try again.</source>
        <translation>更新サービスに接続できませんでした（%1）。ネットワークを確認して再試行してください。</translation>
    </message>
    <message>
        <source>The update service did not answer within %1 seconds. Please try again later.</source>
        <translation>更新サービスが %1 秒以内に応答しませんでした。しばらくしてから再試行してください。</translation>
    </message>
    <message>
        <source>The update service answered with an error (HTTP %1). Please try again later.</source>
        <translation>更新サービスがエラーを返しました（HTTP %1）。しばらくしてから再試行してください。</translation>
    </message>
    <message>
        <source>The update service sent an answer that could not be read. Please try again later.</source>
        <translation>更新サービスの応答を読み取れませんでした。しばらくしてから再試行してください。</translation>
    </message>
    <message>
        <source>Writing block %1 of %2 (%3%), about %4 s left</source>
        <translation>ブロック %1/%2 を書き込み中（%3%）、残り約 %4 秒</translation>
    </message>
    <message>
        <source>Download failed, please check the network</source>
        <translation>ダウンロードに失敗しました。ネットワークを確認してください</translation>
    </message>
    <message>
        <source>the update server answered with status %1; nothing was downloaded.</source>
        <translation>更新サーバーがステータス %1 を返しました。何もダウンロードされていません。</translation>
    </message>
    <message>
        <source>the update server sent no data for 30 seconds; the download was stopped.</source>
        <translation>更新サーバーから 30 秒間データが届かなかったため、ダウンロードを中止しました。</translation>
    </message>
    <message>
        <source>the update server redirected too often or to an address that is not http or https.</source>
        <translation>更新サーバーのリダイレクトが多すぎるか、http/https 以外のアドレスへのリダイレクトです。</translation>
    </message>
    <message>
        <source>this program has no update key, so the package cannot be checked and was refused.</source>
        <translation>このプログラムには更新キーがないため、パッケージを検証できず拒否しました。</translation>
    </message>
    <message>
        <source>the package is not signed by the maker and was refused.</source>
        <translation>パッケージにメーカーの署名がないため拒否しました。</translation>
    </message>
    <message>
        <source>the package is of another kind than offered and was refused.</source>
        <translation>パッケージの種類が提供されたものと異なるため拒否しました。</translation>
    </message>
    <message>
        <source>the package is damaged (its checksum does not match) and was refused.</source>
        <translation>パッケージが破損しているため（チェックサム不一致）拒否しました。</translation>
    </message>
    <message>
        <source>the package does not name its version and was refused.</source>
        <translation>パッケージにバージョンが記載されていないため拒否しました。</translation>
    </message>
    <message>
        <source>the package (version %1) is older than the installed version %2 and was refused.</source>
        <translation>パッケージ（バージョン %1）はインストール済みのバージョン %2 より古いため拒否しました。</translation>
    </message>
    <message>
        <source>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</source>
        <translation>パッケージのバージョン「%1」は有効なバージョン番号ではないため（%2）拒否しました。</translation>
    </message>
    <message>
        <source>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</source>
        <translation>インストール済みのバージョン「%1」を読み取れないため（%2）、パッケージを確認できず拒否しました。</translation>
    </message>
    <message>
        <source>the package could not be unpacked and was refused.</source>
        <translation>パッケージを展開できないため拒否しました。</translation>
    </message>
    <message>
        <source>the disk is full; the package could not be saved.</source>
        <translation>ディスクがいっぱいで、パッケージを保存できませんでした。</translation>
    </message>
    <message>
        <source>a file could not be written: %1</source>
        <translation>ファイルを書き込めませんでした：%1</translation>
    </message>
    <message>
        <source>%1 is in use by another program; the installation was cancelled and nothing was changed.</source>
        <translation>%1 は他のプログラムが使用中です。インストールを中止し、何も変更していません。</translation>
    </message>
    <message>
        <source>the updater could not be prepared (%1); the program update was not staged.</source>
        <translation>更新プログラムを準備できませんでした（%1）。プログラムの更新は準備されていません。</translation>
    </message>
    <message>
        <source>no keyboard is connected; the firmware was not written.</source>
        <translation>キーボードが接続されていないため、ファームウェアは書き込まれていません。</translation>
    </message>
    <message>
        <source>The program&apos;s page is being updated. Please wait until it has finished before you exit.</source>
        <translation>プログラムのページを更新しています。完了してから終了してください。</translation>
    </message>
</context>
<context>
    <name>velk</name>
    <message>
        <source>Your profile changes could not be saved.</source>
        <translation>プロファイルの変更を保存できませんでした。</translation>
    </message>
    <message>
        <source>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</source>
        <translation>プロファイルの変更（%1）を保存できませんでした。変更は別に保管され、次回の起動時に復元できます。</translation>
    </message>
</context>
</TS>
