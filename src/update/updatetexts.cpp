#include "update/updatetexts.h"

#include "device/firmwareflasher.h"

#include <QStringList>

namespace {

constexpr int languageCount = 7;
using Row = const char* [languageCount];  // en, zh, zh-TW, de-DE, ja, ru, ko (UTF-8)

const QStringList languageCodes[languageCount] = {
    {QStringLiteral("en")},
    {QStringLiteral("zh")},
    {QStringLiteral("zh-TW"), QStringLiteral("zh-HK")},
    {QStringLiteral("de-DE")},
    {QStringLiteral("ja")},
    {QStringLiteral("ru")},
    {QStringLiteral("ko")},
};

// The words for Exit follow the tray menu's ("关闭", "關閉", "Beenden", "クローズ", "Выход", "종료").
const Row texts[UpdateTexts::IdCount] = {
    {"Found the new version,update now?", "发现新版本，是否立即更新？", "發現新版本，是否立即更新？",
     "Eine neue Version ist verfügbar. Jetzt aktualisieren?",
     "新しいバージョンがあります。今すぐ更新しますか？", "Доступна новая версия. Обновить сейчас?",
     "새 버전이 있습니다. 지금 업데이트하시겠습니까?"},
    {"Cancel", "取消", "取消", "Abbrechen", "キャンセル", "Отмена", "취소"},
    {"Update", "更新", "更新", "Aktualisieren", "更新", "Обновить", "업데이트"},
    {"Downloading package resources...", "正在下载更新资源…", "正在下載更新資源…",
     "Update wird heruntergeladen …", "更新データをダウンロードしています…", "Загрузка обновления…",
     "업데이트를 다운로드하는 중…"},
    {"Installing...", "正在安装…", "正在安裝…", "Wird installiert …", "インストールしています…",
     "Установка…", "설치하는 중…"},
    {"The download is complete,Restart now?", "下载完成，是否立即重启？", "下載完成，是否立即重新啟動？",
     "Der Download ist abgeschlossen. Jetzt neu starten?",
     "ダウンロードが完了しました。今すぐ再起動しますか？", "Загрузка завершена. Перезапустить сейчас?",
     "다운로드가 완료되었습니다. 지금 다시 시작하시겠습니까?"},
    {"Restart Now", "立即重启", "立即重新啟動", "Jetzt neu starten", "今すぐ再起動", "Перезапустить",
     "지금 다시 시작"},
    {"The current version is the latest version", "当前已是最新版本", "目前已是最新版本",
     "Sie verwenden bereits die neueste Version", "最新バージョンを使用しています",
     "У вас последняя версия", "최신 버전을 사용 중입니다"},
    {"OK", "确定", "確定", "OK", "OK", "ОК", "확인"},
    {"Update Complete", "更新完成", "更新完成", "Aktualisierung abgeschlossen", "更新が完了しました",
     "Обновление завершено", "업데이트 완료"},
    {"Retry", "重试", "重試", "Wiederholen", "再試行", "Повторить", "다시 시도"},
    {"Close", "关闭", "關閉", "Schließen", "閉じる", "Закрыть", "닫기"},
    {"Updating the keyboard firmware, please do not unplug the keyboard",
     "正在更新固件，请勿插拔键盘", "正在更新韌體，請勿插拔鍵盤",
     "Die Firmware der Tastatur wird aktualisiert. Bitte die Tastatur nicht abziehen.",
     "キーボードのファームウェアを更新しています。キーボードを抜かないでください。",
     "Обновляется прошивка клавиатуры. Не отключайте клавиатуру.",
     "키보드 펌웨어를 업데이트하는 중입니다. 키보드를 분리하지 마십시오."},
    {"The keyboard did not enter firmware-update mode; nothing was written",
     "键盘未进入固件更新模式，未写入任何内容", "鍵盤未進入韌體更新模式，未寫入任何內容",
     "Die Tastatur hat nicht in den Firmware-Update-Modus gewechselt; es wurde nichts geschrieben.",
     "キーボードがファームウェア更新モードになりませんでした。何も書き込まれていません。",
     "Клавиатура не перешла в режим обновления прошивки; ничего не записано.",
     "키보드가 펌웨어 업데이트 모드로 전환되지 않았습니다. 아무것도 기록되지 않았습니다."},
    {"Firmware written", "更新成功", "寫入成功", "Firmware geschrieben", "書き込みが完了しました",
     "Прошивка записана", "펌웨어 기록 완료"},
    {"Writing the firmware failed", "更新失败", "寫入失敗", "Schreiben der Firmware fehlgeschlagen",
     "書き込みに失敗しました", "Не удалось записать прошивку", "펌웨어 기록 실패"},
    {"Verified, starting the keyboard", "校验成功，正在启动设备", "校驗成功，正在啟動裝置",
     "Prüfung erfolgreich, die Tastatur startet", "検証に成功しました。キーボードを起動しています",
     "Проверка пройдена, клавиатура запускается", "검증 성공, 키보드를 시작하는 중"},
    {"Verification failed, please update again", "校验失败，请重新更新", "校驗失敗，請重新更新",
     "Prüfung fehlgeschlagen, bitte erneut aktualisieren",
     "検証に失敗しました。もう一度更新してください", "Проверка не пройдена, обновите ещё раз",
     "검증 실패, 다시 업데이트하십시오"},
    {"The keyboard's firmware is being written. Please wait until it has finished before you "
     "exit.",
     "正在写入键盘固件，请等待完成后再关闭。", "正在寫入鍵盤韌體，請等待完成後再關閉。",
     "Die Firmware der Tastatur wird geschrieben. Bitte warten Sie, bis sie fertig ist, bevor Sie "
     "beenden.",
     "キーボードのファームウェアを書き込んでいます。完了してからクローズしてください。",
     "Идёт запись прошивки клавиатуры. Дождитесь окончания, прежде чем нажимать «Выход».",
     "키보드 펌웨어를 기록하는 중입니다. 완료된 후에 종료하십시오."},
    {"Program", "程序", "程式", "Programm", "プログラム", "программа", "프로그램"},
    {"Page", "页面", "頁面", "Seite", "ページ", "страница", "페이지"},
    {"Firmware", "固件", "韌體", "Firmware", "ファームウェア", "прошивка", "펌웨어"},
    {"%1 update failed: %2", "%1更新失败：%2", "%1更新失敗：%2", "%1: Aktualisierung fehlgeschlagen. %2",
     "%1の更新に失敗しました：%2", "Обновление не выполнено (%1): %2", "%1 업데이트 실패: %2"},
    {"The keyboard's firmware update was interrupted; it has been completed and the keyboard "
     "restarted.",
     "键盘固件更新曾被中断，现已完成，键盘已重新启动。", "鍵盤韌體更新曾被中斷，現已完成，鍵盤已重新啟動。",
     "Das Firmware-Update der Tastatur wurde unterbrochen; es ist jetzt abgeschlossen und die "
     "Tastatur neu gestartet.",
     "中断されていたキーボードのファームウェア更新を完了し、キーボードを再起動しました。",
     "Прерванное обновление прошивки клавиатуры завершено, клавиатура перезапущена.",
     "중단되었던 키보드 펌웨어 업데이트를 완료하고 키보드를 다시 시작했습니다."},
    {"The keyboard is still in firmware-update mode and its firmware could not be written again. "
     "Please run the update again.",
     "键盘仍处于固件更新模式，固件未能重新写入。请重新运行更新。",
     "鍵盤仍處於韌體更新模式，韌體未能重新寫入。請重新執行更新。",
     "Die Tastatur ist noch im Firmware-Update-Modus, und ihre Firmware konnte nicht erneut "
     "geschrieben werden. Bitte führen Sie das Update erneut aus.",
     "キーボードはファームウェア更新モードのままで、ファームウェアを書き直せませんでした。もう一度更新してください。",
     "Клавиатура всё ещё в режиме обновления прошивки, прошивку не удалось записать заново. "
     "Запустите обновление ещё раз.",
     "키보드가 아직 펌웨어 업데이트 모드이며 펌웨어를 다시 기록하지 못했습니다. 업데이트를 다시 실행하십시오."},
    {"ZQA300 Update", "ZQA300 更新", "ZQA300 更新", "ZQA300-Aktualisierung", "ZQA300 アップデート",
     "Обновление ZQA300", "ZQA300 업데이트"},
    {"Checking for updates…", "正在检查更新…", "正在檢查更新…", "Suche nach Aktualisierungen …",
     "更新を確認しています…", "Проверка обновлений…", "업데이트를 확인하는 중…"},
    {"The update service could not be reached (%1). Please check the network and try again.",
     "无法连接更新服务（%1）。请检查网络后重试。", "無法連線更新服務（%1）。請檢查網路後重試。",
     "Der Aktualisierungsdienst ist nicht erreichbar (%1). Bitte prüfen Sie das Netzwerk und "
     "versuchen Sie es erneut.",
     "更新サービスに接続できませんでした（%1）。ネットワークを確認して再試行してください。",
     "Не удалось связаться со службой обновлений (%1). Проверьте сеть и повторите попытку.",
     "업데이트 서비스에 연결할 수 없습니다(%1). 네트워크를 확인한 후 다시 시도하십시오."},
    {"The update service did not answer within %1 seconds. Please try again later.",
     "更新服务在 %1 秒内没有响应。请稍后重试。", "更新服務在 %1 秒內沒有回應。請稍後重試。",
     "Der Aktualisierungsdienst hat nicht innerhalb von %1 Sekunden geantwortet. Bitte versuchen "
     "Sie es später erneut.",
     "更新サービスが %1 秒以内に応答しませんでした。しばらくしてから再試行してください。",
     "Служба обновлений не ответила за %1 с. Повторите попытку позже.",
     "업데이트 서비스가 %1초 안에 응답하지 않았습니다. 잠시 후 다시 시도하십시오."},
    {"The update service answered with an error (HTTP %1). Please try again later.",
     "更新服务返回错误（HTTP %1）。请稍后重试。", "更新服務傳回錯誤（HTTP %1）。請稍後重試。",
     "Der Aktualisierungsdienst hat mit einem Fehler geantwortet (HTTP %1). Bitte versuchen Sie "
     "es später erneut.",
     "更新サービスがエラーを返しました（HTTP %1）。しばらくしてから再試行してください。",
     "Служба обновлений ответила ошибкой (HTTP %1). Повторите попытку позже.",
     "업데이트 서비스가 오류를 반환했습니다(HTTP %1). 잠시 후 다시 시도하십시오."},
    {"The update service sent an answer that could not be read. Please try again later.",
     "更新服务的回复无法识别。请稍后重试。", "無法識別更新服務的回覆。請稍後重試。",
     "Die Antwort des Aktualisierungsdienstes ist nicht lesbar. Bitte versuchen Sie es später "
     "erneut.",
     "更新サービスの応答を読み取れませんでした。しばらくしてから再試行してください。",
     "Ответ службы обновлений не удалось прочитать. Повторите попытку позже.",
     "업데이트 서비스의 응답을 읽을 수 없습니다. 잠시 후 다시 시도하십시오."},
    {"Writing block %1 of %2 (%3%), about %4 s left", "正在写入第 %1/%2 块（%3%），约剩 %4 秒",
     "正在寫入第 %1/%2 塊（%3%），約剩 %4 秒", "Block %1 von %2 wird geschrieben (%3 %), noch etwa %4 s",
     "ブロック %1/%2 を書き込み中（%3%）、残り約 %4 秒", "Запись блока %1 из %2 (%3%), осталось около %4 с",
     "블록 %1/%2 기록 중(%3%), 약 %4초 남음"},
};

using Reason = UpdateFailure::Reason;

struct ReasonRow {
    Reason reason;
    Row text;
};

const ReasonRow reasons[] = {
    {Reason::Network,
     {"Download failed, please check the network", "下载失败，请检查网络", "下載失敗，請檢查網路",
      "Download fehlgeschlagen, bitte prüfen Sie die Netzwerkverbindung.",
      "ダウンロードに失敗しました。ネットワークを確認してください",
      "Ошибка загрузки, проверьте подключение к сети.", "다운로드 실패, 네트워크를 확인하십시오"}},
    {Reason::ServerStatus,
     {"the update server answered with status %1; nothing was downloaded.",
      "更新服务器返回状态 %1，未下载任何内容。", "更新伺服器回應狀態 %1，未下載任何內容。",
      "Der Update-Server antwortete mit Status %1; es wurde nichts heruntergeladen.",
      "更新サーバーがステータス %1 を返しました。何もダウンロードされていません。",
      "сервер обновлений ответил кодом %1; ничего не загружено.",
      "업데이트 서버가 상태 %1(으)로 응답했습니다. 아무것도 다운로드되지 않았습니다."}},
    {Reason::Stalled,
     {"the update server sent no data for 30 seconds; the download was stopped.",
      "更新服务器 30 秒未发送数据，下载已停止。", "更新伺服器 30 秒未傳送資料，下載已停止。",
      "Der Update-Server hat 30 Sekunden lang keine Daten gesendet; der Download wurde beendet.",
      "更新サーバーから 30 秒間データが届かなかったため、ダウンロードを中止しました。",
      "сервер обновлений не передавал данные 30 секунд; загрузка остановлена.",
      "업데이트 서버가 30초 동안 데이터를 보내지 않아 다운로드를 중지했습니다."}},
    {Reason::Redirects,
     {"the update server redirected too often or to an address that is not http or https.",
      "更新服务器重定向次数过多，或重定向到非 http/https 地址。",
      "更新伺服器重新導向次數過多，或導向非 http/https 位址。",
      "Der Update-Server leitete zu oft oder an eine Adresse ohne http/https weiter.",
      "更新サーバーのリダイレクトが多すぎるか、http/https 以外のアドレスへのリダイレクトです。",
      "сервер обновлений перенаправлял слишком много раз или на адрес не http/https.",
      "업데이트 서버의 리디렉션이 너무 많거나 http/https가 아닌 주소로 리디렉션되었습니다."}},
    {Reason::NoKey,
     {"this program has no update key, so the package cannot be checked and was refused.",
      "本程序没有更新密钥，无法校验更新包，已拒绝。", "本程式沒有更新金鑰，無法驗證更新套件，已拒絕。",
      "Dieses Programm hat keinen Update-Schlüssel; das Paket kann nicht geprüft werden und wurde "
      "abgelehnt.",
      "このプログラムには更新キーがないため、パッケージを検証できず拒否しました。",
      "у программы нет ключа обновлений, пакет нельзя проверить, он отклонён.",
      "이 프로그램에는 업데이트 키가 없어 패키지를 검증할 수 없으므로 거부했습니다."}},
    {Reason::BadSignature,
     {"the package is not signed by the maker and was refused.", "更新包不是厂商签名的，已拒绝。",
      "更新套件不是廠商簽署的，已拒絕。",
      "Das Paket ist nicht vom Hersteller signiert und wurde abgelehnt.",
      "パッケージにメーカーの署名がないため拒否しました。",
      "пакет не подписан производителем и отклонён.", "패키지가 제조사 서명이 아니므로 거부했습니다."}},
    {Reason::WrongKind,
     {"the package is of another kind than offered and was refused.",
      "更新包类型与提供的不符，已拒绝。", "更新套件類型與提供的不符，已拒絕。",
      "Das Paket ist von einer anderen Art als angeboten und wurde abgelehnt.",
      "パッケージの種類が提供されたものと異なるため拒否しました。",
      "пакет другого типа, чем предложено, и отклонён.", "패키지 종류가 제공된 것과 달라 거부했습니다."}},
    {Reason::BadDigest,
     {"the package is damaged (its checksum does not match) and was refused.",
      "更新包已损坏（校验和不符），已拒绝。", "更新套件已損壞（校驗和不符），已拒絕。",
      "Das Paket ist beschädigt (die Prüfsumme stimmt nicht) und wurde abgelehnt.",
      "パッケージが破損しているため（チェックサム不一致）拒否しました。",
      "пакет повреждён (контрольная сумма не совпадает) и отклонён.",
      "패키지가 손상되어(체크섬 불일치) 거부했습니다."}},
    {Reason::NoVersion,
     {"the package does not name its version and was refused.", "更新包未注明版本，已拒绝。",
      "更新套件未註明版本，已拒絕。", "Das Paket nennt keine Version und wurde abgelehnt.",
      "パッケージにバージョンが記載されていないため拒否しました。",
      "в пакете не указана версия, он отклонён.", "패키지에 버전이 없어 거부했습니다."}},
    {Reason::OlderVersion,
     {"the package (version %1) is older than the installed version %2 and was refused.",
      "更新包版本 %1 低于已安装的版本 %2，已拒绝。", "更新套件版本 %1 比已安裝的版本 %2 舊，已拒絕。",
      "Das Paket (Version %1) ist älter als die installierte Version %2 und wurde abgelehnt.",
      "パッケージ（バージョン %1）はインストール済みのバージョン %2 より古いため拒否しました。",
      "пакет (версия %1) старше установленной версии %2 и отклонён.",
      "패키지(버전 %1)가 설치된 버전 %2보다 오래되어 거부했습니다."}},
    {Reason::InvalidVersion,
     {"the package's version \"%1\" is not a version number (%2) and was refused.",
      "更新包的版本“%1”不是有效的版本号（%2），已拒绝。",
      "更新套件的版本「%1」不是有效的版本號（%2），已拒絕。",
      "Die Version \"%1\" des Pakets ist keine Versionsnummer (%2); es wurde abgelehnt.",
      "パッケージのバージョン「%1」は有効なバージョン番号ではないため（%2）拒否しました。",
      "версия пакета «%1» не является номером версии (%2), пакет отклонён.",
      "패키지 버전 \"%1\"은(는) 올바른 버전 번호가 아니어서(%2) 거부했습니다."}},
    {Reason::InvalidInstalled,
     {"the installed version \"%1\" cannot be read (%2), so the package cannot be checked "
      "against it and was refused.",
      "无法读取已安装的版本“%1”（%2），无法核对更新包，已拒绝。",
      "無法讀取已安裝的版本「%1」（%2），無法核對更新套件，已拒絕。",
      "Die installierte Version \"%1\" ist nicht lesbar (%2); das Paket kann nicht daran "
      "geprüft werden und wurde abgelehnt.",
      "インストール済みのバージョン「%1」を読み取れないため（%2）、パッケージを確認できず拒否しました。",
      "установленную версию «%1» не удалось прочитать (%2), пакет нельзя проверить, он отклонён.",
      "설치된 버전 \"%1\"을(를) 읽을 수 없어(%2) 패키지를 확인할 수 없으므로 거부했습니다."}},
    {Reason::Damaged,
     {"the package could not be unpacked and was refused.", "更新包无法解压，已拒绝。",
      "更新套件無法解壓縮，已拒絕。",
      "Das Paket konnte nicht entpackt werden und wurde abgelehnt.",
      "パッケージを展開できないため拒否しました。", "пакет не удалось распаковать, он отклонён.",
      "패키지의 압축을 풀 수 없어 거부했습니다."}},
    {Reason::DiskFull,
     {"the disk is full; the package could not be saved.", "磁盘已满，无法保存更新包。",
      "磁碟已滿，無法儲存更新套件。",
      "Der Datenträger ist voll; das Paket konnte nicht gespeichert werden.",
      "ディスクがいっぱいで、パッケージを保存できませんでした。",
      "диск заполнен; пакет не удалось сохранить.", "디스크가 가득 차서 패키지를 저장할 수 없습니다."}},
    {Reason::CannotWrite,
     {"a file could not be written: %1", "无法写入文件：%1", "無法寫入檔案：%1",
      "Eine Datei konnte nicht geschrieben werden: %1", "ファイルを書き込めませんでした：%1",
      "не удалось записать файл: %1", "파일을 쓸 수 없습니다: %1"}},
    {Reason::FileLocked,
     {"%1 is in use by another program; the installation was cancelled and nothing was changed.",
      "%1 正被其他程序使用，安装已取消，未做任何更改。", "%1 正被其他程式使用，安裝已取消，未做任何變更。",
      "%1 wird von einem anderen Programm verwendet; die Installation wurde abgebrochen, nichts "
      "wurde geändert.",
      "%1 は他のプログラムが使用中です。インストールを中止し、何も変更していません。",
      "%1 используется другой программой; установка отменена, ничего не изменено.",
      "%1 파일을 다른 프로그램이 사용 중이어서 설치를 취소했습니다. 아무것도 변경되지 않았습니다."}},
    {Reason::UpdaterPreparation,
     {"the updater could not be prepared (%1); the program update was not staged.",
      "无法准备更新程序（%1），程序更新未就绪。", "無法準備更新程式（%1），程式更新未就緒。",
      "Das Aktualisierungsprogramm konnte nicht vorbereitet werden (%1); das Programm-Update "
      "steht nicht bereit.",
      "更新プログラムを準備できませんでした（%1）。プログラムの更新は準備されていません。",
      "не удалось подготовить программу обновления (%1); обновление программы не подготовлено.",
      "업데이트 프로그램을 준비할 수 없어(%1) 프로그램 업데이트가 준비되지 않았습니다."}},
    {Reason::NoKeyboard,
     {"no keyboard is connected; the firmware was not written.", "未连接键盘，固件未写入。",
      "未連接鍵盤，韌體未寫入。",
      "Es ist keine Tastatur angeschlossen; die Firmware wurde nicht geschrieben.",
      "キーボードが接続されていないため、ファームウェアは書き込まれていません。",
      "клавиатура не подключена; прошивка не записана.",
      "키보드가 연결되어 있지 않아 펌웨어를 기록하지 않았습니다."}},
};

} // namespace

UpdateTexts::UpdateTexts(const QString& languageCode) : language(languageIndex(languageCode))
{
}

int UpdateTexts::languageIndex(const QString& languageCode)
{
    for (int index = 0; index < languageCount; ++index) {
        if (languageCodes[index].contains(languageCode))
            return index;
    }
    return 0;
}

QString UpdateTexts::text(Id id) const
{
    if (id < 0 || id >= IdCount)
        return QString();
    return QString::fromUtf8(texts[id][language]);
}

QString UpdateTexts::reason(const UpdateFailure& failure) const
{
    if (failure.reason == Reason::Firmware)
        return firmwareText(failure.detail);
    for (const ReasonRow& row : reasons) {
        if (row.reason != failure.reason)
            continue;
        QString text = QString::fromUtf8(row.text[language]);
        if (text.contains(QLatin1String("%2")))
            return text.arg(failure.detail, failure.detail2);
        return text.contains(QLatin1String("%1")) ? text.arg(failure.detail) : text;
    }
    return QString();
}

QString UpdateTexts::failure(const QString& kind, const UpdateFailure& failure) const
{
    const Id word = kind == QLatin1String("client") ? KindClient
                    : kind == QLatin1String("firmware") ? KindFirmware
                                                        : KindPage;
    return text(FailedFormat).arg(text(word), reason(failure));
}

QString UpdateTexts::firmwareText(const QString& flasherText) const
{
    const struct {
        QString flasher;
        Id id;
    } known[] = {
        {FirmwareFlasher::flashingText(), Flashing},
        {FirmwareFlasher::updateModeMissingText(), UpdateModeMissing},
        {FirmwareFlasher::writtenText(), FirmwareWritten},
        {FirmwareFlasher::writeFailedText(), FirmwareWriteFailed},
        {FirmwareFlasher::verifiedText(), FirmwareVerified},
        {FirmwareFlasher::verifyFailedText(), FirmwareVerifyFailed},
    };
    for (const auto& entry : known) {
        if (entry.flasher == flasherText)
            return text(entry.id);
    }
    return flasherText;
}
