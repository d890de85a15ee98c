<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name>CrashReportDialog</name>
    <message>
        <source>The program stopped unexpectedly.</source>
        <translation>Программа неожиданно завершилась.</translation>
    </message>
    <message>
        <source>No crash report could be saved: %1</source>
        <translation>Не удалось сохранить отчёт о сбое: %1</translation>
    </message>
    <message>
        <source>A crash report was saved in:
%1</source>
        <translation>Отчёт о сбое сохранён в папке:
%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>PagePackageInstaller</name>
    <message>
        <source>Update error!</source>
        <translation>Ошибка обновления!</translation>
    </message>
    <message>
        <source>Failed to update velk :(
%1 is not accessible.</source>
        <translation>Не удалось обновить velk :(
%1 недоступен.</translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Open</source>
        <extracomment>Tray menu entry that shows the main window: a menu&apos;s word, not a door&apos;s.</extracomment>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Tray menu entry that ends the program: a menu&apos;s word (&quot;quit&quot;), not a door&apos;s.</extracomment>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Found the new version,update now?</source>
        <translation>Доступна новая версия. Обновить сейчас?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Обновить</translation>
    </message>
    <message>
        <source>Downloading package resources...</source>
        <translation>Загрузка обновления…</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>Установка…</translation>
    </message>
    <message>
        <source>The download is complete,Restart now?</source>
        <translation>Загрузка завершена. Перезапустить сейчас?</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>Перезапустить</translation>
    </message>
    <message>
        <source>The current version is the latest version</source>
        <translation>У вас последняя версия</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>Обновление завершено</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Updating the keyboard firmware, please do not unplug the keyboard</source>
        <translation>Обновляется прошивка клавиатуры. Не отключайте клавиатуру.</translation>
    </message>
    <message>
        <source>The keyboard did not enter firmware-update mode; nothing was written</source>
        <translation>Клавиатура не перешла в режим обновления прошивки; ничего не записано.</translation>
    </message>
    <message>
        <source>Firmware written</source>
        <translation>Прошивка записана</translation>
    </message>
    <message>
        <source>Writing the firmware failed</source>
        <translation>Не удалось записать прошивку</translation>
    </message>
    <message>
        <source>Verified, starting the keyboard</source>
        <translation>Проверка пройдена, клавиатура запускается</translation>
    </message>
    <message>
        <source>Verification failed, please update again</source>
        <translation>Проверка не пройдена, обновите ещё раз</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</source>
        <translation>Идёт запись прошивки клавиатуры. Дождитесь окончания, прежде чем нажимать «Выход».</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>программа</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>страница</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>прошивка</translation>
    </message>
    <message>
        <source>%1 update failed: %2</source>
        <translation>Обновление не выполнено (%1): %2</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</source>
        <translation>Прерванное обновление прошивки клавиатуры завершено, клавиатура перезапущена.</translation>
    </message>
    <message>
        <source>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</source>
        <translation>Клавиатура всё ещё в режиме обновления прошивки, прошивку не удалось записать заново. Запустите обновление ещё раз.</translation>
    </message>
    <message>
        <source>ZQA300 Update</source>
        <translation>Обновление ZQA300</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>Проверка обновлений…</translation>
    </message>
    <message>
        <source>The update service could not be reached (%1). Please check the network and try again.</source>
        <translation>Не удалось связаться со службой обновлений (%1). Проверьте сеть и повторите попытку.</translation>
    </message>
    <message>
        <source>The update service did not answer within %1 seconds. Please try again later.</source>
        <translation>Служба обновлений не ответила за %1 с. Повторите попытку позже.</translation>
    </message>
    <message>
        <source>The update service answered with an error (HTTP %1). Please try again later.</source>
        <translation>Служба обновлений ответила ошибкой (HTTP %1). Повторите попытку позже.</translation>
    </message>
    <message>
        <source>The update service sent an answer that could not be read. Please try again later.</source>
        <translation>Ответ службы обновлений не удалось прочитать. Повторите попытку позже.</translation>
    </message>
    <message>
        <source>Writing block %1 of %2 (%3%), about %4 s left</source>
        <translation>Запись блока %1 из %2 (%3%), осталось около %4 с</translation>
    </message>
    <message>
        <source>Download failed, please check the network</source>
        <translation>Ошибка загрузки, проверьте подключение к сети.</translation>
    </message>
    <message>
        <source>the update server answered with status %1; nothing was downloaded.</source>
        <translation>сервер обновлений ответил кодом %1; ничего не загружено.</translation>
    </message>
    <message>
        <source>the update server sent no data for 30 seconds; the download was stopped.</source>
        <translation>сервер обновлений не передавал данные 30 секунд; загрузка остановлена.</translation>
    </message>
    <message>
        <source>the update server redirected too often or to an address that is not http or https.</source>
        <translation>сервер обновлений перенаправлял слишком много раз или на адрес не http/https.</translation>
    </message>
    <message>
        <source>this program has no update key, so the package cannot be checked and was refused.</source>
        <translation>у программы нет ключа обновлений, пакет нельзя проверить, он отклонён.</translation>
    </message>
    <message>
        <source>the package is not signed by the maker and was refused.</source>
        <translation>пакет не подписан производителем и отклонён.</translation>
    </message>
    <message>
        <source>the package is of another kind than offered and was refused.</source>
        <translation>пакет другого типа, чем предложено, и отклонён.</translation>
    </message>
    <message>
        <source>the package is damaged (its checksum does not match) and was refused.</source>
        <translation>пакет повреждён (контрольная сумма не совпадает) и отклонён.</translation>
    </message>
    <message>
        <source>the package does not name its version and was refused.</source>
        <translation>в пакете не указана версия, он отклонён.</translation>
    </message>
    <message>
        <source>the package (version %1) is older than the installed version %2 and was refused.</source>
        <translation>пакет (версия %1) старше установленной версии %2 и отклонён.</translation>
    </message>
    <message>
        <source>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</source>
        <translation>версия пакета «%1» не является номером версии (%2), пакет отклонён.</translation>
    </message>
    <message>
        <source>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</source>
        <translation>установленную версию «%1» не удалось прочитать (%2), пакет нельзя проверить, он отклонён.</translation>
    </message>
    <message>
        <source>the package could not be unpacked and was refused.</source>
        <translation>пакет не удалось распаковать, он отклонён.</translation>
    </message>
    <message>
        <source>the disk is full; the package could not be saved.</source>
        <translation>диск заполнен; пакет не удалось сохранить.</translation>
    </message>
    <message>
        <source>a file could not be written: %1</source>
        <translation>не удалось записать файл: %1</translation>
    </message>
    <message>
        <source>%1 is in use by another program; the installation was cancelled and nothing was changed.</source>
        <translation>%1 используется другой программой; установка отменена, ничего не изменено.</translation>
    </message>
    <message>
        <source>the updater could not be prepared (%1); the program update was not staged.</source>
        <translation>не удалось подготовить программу обновления (%1); обновление программы не подготовлено.</translation>
    </message>
    <message>
        <source>no keyboard is connected; the firmware was not written.</source>
        <translation>клавиатура не подключена; прошивка не записана.</translation>
    </message>
    <message>
        <source>The program&apos;s page is being updated. Please wait until it has finished before you exit.</source>
        <translation>Страница программы обновляется. Пожалуйста, дождитесь окончания, прежде чем выйти.</translation>
    </message>
</context>
<context>
    <name>velk</name>
    <message>
        <source>Your profile changes could not be saved.</source>
        <translation>Не удалось сохранить изменения профилей.</translation>
    </message>
    <message>
        <source>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</source>
        <translation>Не удалось сохранить изменения профилей (%1). Они сохранены отдельно; программа предложит их при следующем запуске.</translation>
    </message>
</context>
</TS>
