<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko">
<context>
    <name>CrashReportDialog</name>
    <message>
        <source>The program stopped unexpectedly.</source>
        <translation>프로그램이 예기치 않게 중지되었습니다.</translation>
    </message>
    <message>
        <source>No crash report could be saved: %1</source>
        <translation>충돌 보고서를 저장할 수 없습니다: %1</translation>
    </message>
    <message>
        <source>A crash report was saved in:
%1</source>
        <translation>충돌 보고서를 저장한 위치:
%1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>폴더 열기</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
</context>
<context>
    <name>PagePackageInstaller</name>
    <message>
        <source>Update error!</source>
        <translation>업데이트 오류!</translation>
    </message>
    <message>
        <source>Failed to update velk :(
%1 is not accessible.</source>
        <translation>velk를 업데이트하지 못했습니다 :(
%1에 접근할 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>SystemTray</name>
    <message>
        <source>Open</source>
        <extracomment>Tray menu entry that shows the main window: a menu&apos;s word, not a door&apos;s.</extracomment>
        <translation>열기</translation>
    </message>
    <message>
        <source>Exit</source>
        <extracomment>Tray menu entry that ends the program: a menu&apos;s word (&quot;quit&quot;), not a door&apos;s.</extracomment>
        <translation>종료</translation>
    </message>
</context>
<context>
    <name>UpdateTexts</name>
    <message>
        <source>Found the new version,update now?</source>
        <translation>새 버전이 있습니다. 지금 업데이트하시겠습니까?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>Downloading package resources...</source>
        <translation>업데이트를 다운로드하는 중…</translation>
    </message>
    <message>
        <source>Installing...</source>
        <translation>설치하는 중…</translation>
    </message>
    <message>
        <source>The download is complete,Restart now?</source>
        <translation>다운로드가 완료되었습니다. 지금 다시 시작하시겠습니까?</translation>
    </message>
    <message>
        <source>Restart Now</source>
        <translation>지금 다시 시작</translation>
    </message>
    <message>
        <source>The current version is the latest version</source>
        <translation>최신 버전을 사용 중입니다</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message>
        <source>Update Complete</source>
        <translation>업데이트 완료</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>다시 시도</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Updating the keyboard firmware, please do not unplug the keyboard</source>
        <translation>키보드 펌웨어를 업데이트하는 중입니다. 키보드를 분리하지 마십시오.</translation>
    </message>
    <message>
        <source>The keyboard did not enter firmware-update mode; nothing was written</source>
        <translation>키보드가 펌웨어 업데이트 모드로 전환되지 않았습니다. 아무것도 기록되지 않았습니다.</translation>
    </message>
    <message>
        <source>Firmware written</source>
        <translation>펌웨어 기록 완료</translation>
    </message>
    <message>
        <source>Writing the firmware failed</source>
        <translation>펌웨어 기록 실패</translation>
    </message>
    <message>
        <source>Verified, starting the keyboard</source>
        <translation>검증 성공, 키보드를 시작하는 중</translation>
    </message>
    <message>
        <source>Verification failed, please update again</source>
        <translation>검증 실패, 다시 업데이트하십시오</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware is being written. Please wait until it has finished before you exit.</source>
        <translation>키보드 펌웨어를 기록하는 중입니다. 완료된 후에 종료하십시오.</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>프로그램</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>페이지</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>펌웨어</translation>
    </message>
    <message>
        <source>%1 update failed: %2</source>
        <translation>%1 업데이트 실패: %2</translation>
    </message>
    <message>
        <source>The keyboard&apos;s firmware update was interrupted; it has been completed and the keyboard restarted.</source>
        <translation>중단되었던 키보드 펌웨어 업데이트를 완료하고 키보드를 다시 시작했습니다.</translation>
    </message>
    <message>
        <source>The keyboard is still in firmware-update mode and its firmware could not be written again. Please run the update again.</source>
        <translation>키보드가 아직 펌웨어 업데이트 모드이며 펌웨어를 다시 기록하지 못했습니다. 업데이트를 다시 실행하십시오.</translation>
    </message>
    <message>
        <source>ZQA300 Update</source>
        <translation>ZQA300 업데이트</translation>
    </message>
    <message>
        <source>Checking for updates…</source>
        <translation>업데이트를 확인하는 중…</translation>
    </message>
    <message>
        <source>The update service could not be reached (%1). Please check the network and try again.</source>
        <translation>업데이트 서비스에 연결할 수 없습니다(%1). 네트워크를 확인한 후 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>The update service did not answer within %1 seconds. Please try again later.</source>
        <translation>업데이트 서비스가 %1초 안에 응답하지 않았습니다. 잠시 후 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>The update service answered with an error (HTTP %1). Please try again later.</source>
        <translation>업데이트 서비스가 오류를 반환했습니다(HTTP %1). 잠시 후 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>The update service sent an answer that could not be read. Please try again later.</source>
        <translation>업데이트 서비스의 응답을 읽을 수 없습니다. 잠시 후 다시 시도하십시오.</translation>
    </message>
    <message>
        <source>Writing block %1 of %2 (%3%), about %4 s left</source>
        <translation>블록 %1/%2 기록 중(%3%), 약 %4초 남음</translation>
    </message>
    <message>
        <source>Download failed, please check the network</source>
        <translation>다운로드 실패, 네트워크를 확인하십시오</translation>
    </message>
    <message>
        <source>the update server answered with status %1; nothing was downloaded.</source>
        <translation>업데이트 서버가 상태 %1(으)로 응답했습니다. 아무것도 다운로드되지 않았습니다.</translation>
    </message>
    <message>
        <source>the update server sent no data for 30 seconds; the download was stopped.</source>
        <translation>업데이트 서버가 30초 동안 데이터를 보내지 않아 다운로드를 중지했습니다.</translation>
    </message>
    <message>
        <source>the update server redirected too often or to an address that is not http or https.</source>
        <translation>업데이트 서버의 리디렉션이 너무 많거나 http/https가 아닌 주소로 리디렉션되었습니다.</translation>
    </message>
    <message>
        <source>this program has no update key, so the package cannot be checked and was refused.</source>
        <translation>이 프로그램에는 업데이트 키가 없어 패키지를 검증할 수 없으므로 거부했습니다.</translation>
    </message>
    <message>
        <source>the package is not signed by the maker and was refused.</source>
        <translation>패키지가 제조사 서명이 아니므로 거부했습니다.</translation>
    </message>
    <message>
        <source>the package is of another kind than offered and was refused.</source>
        <translation>패키지 종류가 제공된 것과 달라 거부했습니다.</translation>
    </message>
    <message>
        <source>the package is damaged (its checksum does not match) and was refused.</source>
        <translation>패키지가 손상되어(체크섬 불일치) 거부했습니다.</translation>
    </message>
    <message>
        <source>the package does not name its version and was refused.</source>
        <translation>패키지에 버전이 없어 거부했습니다.</translation>
    </message>
    <message>
        <source>the package (version %1) is older than the installed version %2 and was refused.</source>
        <translation>패키지(버전 %1)가 설치된 버전 %2보다 오래되어 거부했습니다.</translation>
    </message>
    <message>
        <source>the package&apos;s version &quot;%1&quot; is not a version number (%2) and was refused.</source>
        <translation>패키지 버전 &quot;%1&quot;은(는) 올바른 버전 번호가 아니어서(%2) 거부했습니다.</translation>
    </message>
    <message>
        <source>the installed version &quot;%1&quot; cannot be read (%2), so the package cannot be checked against it and was refused.</source>
        <translation>설치된 버전 &quot;%1&quot;을(를) 읽을 수 없어(%2) 패키지를 확인할 수 없으므로 거부했습니다.</translation>
    </message>
    <message>
        <source>the package could not be unpacked and was refused.</source>
        <translation>패키지의 압축을 풀 수 없어 거부했습니다.</translation>
    </message>
    <message>
        <source>the disk is full; the package could not be saved.</source>
        <translation>디스크가 가득 차서 패키지를 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>a file could not be written: %1</source>
        <translation>파일을 쓸 수 없습니다: %1</translation>
    </message>
    <message>
        <source>%1 is in use by another program; the installation was cancelled and nothing was changed.</source>
        <translation>%1 파일을 다른 프로그램이 사용 중이어서 설치를 취소했습니다. 아무것도 변경되지 않았습니다.</translation>
    </message>
    <message>
        <source>the updater could not be prepared (%1); the program update was not staged.</source>
        <translation>업데이트 프로그램을 준비할 수 없어(%1) 프로그램 업데이트가 준비되지 않았습니다.</translation>
    </message>
    <message>
        <source>no keyboard is connected; the firmware was not written.</source>
        <translation>키보드가 연결되어 있지 않아 펌웨어를 기록하지 않았습니다.</translation>
    </message>
    <message>
        <source>The program&apos;s page is being updated. Please wait until it has finished before you exit.</source>
        <translation>프로그램 페이지를 업데이트하는 중입니다. 완료될 때까지 기다린 후 종료하십시오.</translation>
    </message>
</context>
<context>
    <name>velk</name>
    <message>
        <source>Your profile changes could not be saved.</source>
        <translation>프로필 변경 내용을 저장하지 못했습니다.</translation>
    </message>
    <message>
        <source>Your profile changes (%1) could not be saved. They were kept aside; the program offers them when it starts again.</source>
        <translation>프로필 변경 내용(%1)을 저장하지 못했습니다. 변경 내용은 따로 보관되었으며 다음 실행 시 복원할 수 있습니다.</translation>
    </message>
</context>
</TS>
