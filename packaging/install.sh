#!/bin/bash
# Installs the ZQA300 keyboard program for the current user, or removes it again.
#
#   ./install.sh [--prefix DIR] [--system-rules [--udev-dir DIR]]
#   ./install.sh --uninstall [--purge] [--prefix DIR]
#
# The program keeps all of its files in its own folder and updates itself there, so it is
# installed into a folder the user owns (default ~/.local/opt/zqa300), not into a system
# folder. Only the device access rule (--system-rules) needs root; that one step asks for it
# through pkexec or sudo.
set -euo pipefail

readonly entry_id=zqa300
readonly manifest_name=.zqa300-install
readonly rule_name=70-zqa300.rules
readonly default_udev_dir=/etc/udev/rules.d
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
readonly here

usage() {
    cat <<EOF
Usage: $0 [options]

Installs the ZQA300 keyboard program for you: the program folder, a menu entry and its icon.

  --prefix DIR      program folder (default: ~/.local/opt/zqa300)
  --system-rules    also let the user at the computer open the keyboard without root
                    (a udev rule; asks for the administrator password once)
  --udev-dir DIR    folder of that rule (default: $default_udev_dir)
  --uninstall       remove everything the installation wrote, the start-at-logon entry
                    included; your profiles and settings are kept in a dated backup
  --purge           with --uninstall: keep no backup
  -h, --help        this text
EOF
}

say() { printf '%s\n' "$*"; }
fail() { printf 'install.sh: %s\n' "$*" >&2; exit 1; }

# XDG base folders; a relative value is invalid and ignored, as the XDG Base Directory rules say.
xdg_folder() {
    case "${1:-}" in
        /*) printf '%s' "$1" ;;
        *) printf '%s' "$2" ;;
    esac
}

absolute_path() {
    local path=$1
    case "$path" in
        /*) ;;
        *) path=$PWD/$path ;;
    esac
    while [ "${#path}" -gt 1 ] && [ "${path%/}" != "$path" ]; do path=${path%/}; done
    printf '%s' "$path"
}

# The path with symbolic links resolved as far as it exists, so it compares with the paths
# of running programs.
physical_path() {
    local path=$1 rest="" resolved
    while [ ! -d "$path" ]; do
        rest=/$(basename "$path")$rest
        path=$(dirname "$path")
    done
    resolved=$(cd "$path" && pwd -P)
    if [ -z "$rest" ]; then
        printf '%s' "$resolved"
    elif [ "$resolved" = / ]; then
        printf '%s' "$rest"
    else
        printf '%s' "$resolved$rest"
    fi
}

# ---- desktop entry values --------------------------------------------------------------

# A path as one argument of an Exec line: inside double quotes, ", `, $ and \ are escaped and
# % is doubled; the value as a whole then takes the string escape for backslashes.
exec_argument() {
    local quoted=$1
    quoted=${quoted//\\/\\\\}
    quoted=${quoted//\"/\\\"}
    quoted=${quoted//\`/\\\`}
    quoted=${quoted//\$/\\\$}
    quoted=${quoted//%/%%}
    quoted="\"$quoted\""
    printf '%s' "${quoted//\\/\\\\}"
}

# A plain string value: backslashes escaped.
string_value() {
    printf '%s' "${1//\\/\\\\}"
}

# ---- bookkeeping -----------------------------------------------------------------------

# The manifest in the program folder lists what the installation wrote outside it:
# "file<TAB>path", "rule<TAB>path" and "dir<TAB>path" for folders it created.
declare -a manifest=()

manifest_add() {
    local line="$1	$2" existing
    for existing in "${manifest[@]+"${manifest[@]}"}"; do
        [ "$existing" = "$line" ] && return 0
    done
    manifest+=("$line")
}

manifest_read() {
    local file=$1/$manifest_name line
    [ -f "$file" ] || return 0
    while IFS= read -r line; do
        [ -n "$line" ] && manifest_add "${line%%	*}" "${line#*	}"
    done <"$file"
}

manifest_write() {
    local file=$1/$manifest_name
    printf '%s\n' "${manifest[@]+"${manifest[@]}"}" >"$file.new"
    mv -f "$file.new" "$file"
}

# The program folder; folders made below it are not noted, the folder goes as a whole.
program_folder=""

# Creates a folder with its missing parents, noting each one created.
make_folder() {
    local folder=$1 parent
    [ -d "$folder" ] && return 0
    parent=$folder
    while [ -n "$parent" ] && [ ! -d "$parent" ]; do
        case "$parent/" in
            "$program_folder"/?*) ;;
            *) manifest_add dir "$parent" ;;
        esac
        parent=${parent%/*}
    done
    mkdir -p "$folder"
}

# ---- the running program ---------------------------------------------------------------

# Process ids of programs running from the folder (velk, Updater, CrashReporter).
running_from() {
    local folder=$1 proc exe
    while read -r proc exe; do
        exe=${exe% (deleted)}
        case "$exe" in
            "$folder/velk" | "$folder/Updater" | "$folder/CrashReporter") printf '%s\n' "${proc#/proc/}" ;;
        esac
    done < <(find /proc -mindepth 2 -maxdepth 2 -path '/proc/[0-9]*/exe' -printf '%h %l\n' 2>/dev/null)
}

# Ends the program like its own Exit (it writes its documents on SIGTERM) and waits for it.
stop_running() {
    local folder=$1 pids waited=0
    pids=$(running_from "$folder")
    [ -n "$pids" ] || return 0
    say "Closing the running ZQA300 program..."
    # shellcheck disable=SC2086
    kill -TERM $pids 2>/dev/null || true
    while [ -n "$(running_from "$folder")" ]; do
        [ "$waited" -ge 150 ] && fail "the program in $folder did not close; close it from its tray icon and try again"
        sleep 0.1
        waited=$((waited + 1))
    done
}

# ---- root for the device rule ----------------------------------------------------------

# Runs a short shell script as root: directly when already root, otherwise through pkexec
# (a graphical or terminal password prompt), or sudo where pkexec is missing or cannot ask.
as_root() {
    local script=$1 status
    shift
    if [ "$EUID" -eq 0 ]; then
        /bin/sh -c "$script" sh "$@"
        return
    fi
    if command -v pkexec >/dev/null 2>&1; then
        status=0
        pkexec /bin/sh -c "$script" sh "$@" || status=$?
        # 126: the user declined; 127: nobody could ask (no authentication agent).
        [ "$status" -ne 127 ] && return "$status"
    fi
    if command -v sudo >/dev/null 2>&1; then
        sudo /bin/sh -c "$script" sh "$@"
        return
    fi
    printf 'install.sh: root is needed for this step and neither pkexec nor sudo could ask for it\n' >&2
    return 1
}

# udev reads its rules only from these folders; any other folder is just written.
udev_reads() {
    case "$1" in
        /etc/udev/rules.d | /run/udev/rules.d | /lib/udev/rules.d | /usr/lib/udev/rules.d) return 0 ;;
    esac
    return 1
}

# shellcheck disable=SC2016 # expanded by the root shell, from its arguments
readonly install_rule_script='
set -e
mkdir -p "$2"
cp "$1" "$2/.$3.new"
chmod 0644 "$2/.$3.new"
mv -f "$2/.$3.new" "$2/$3"
if [ "$4" = reload ] && command -v udevadm >/dev/null 2>&1; then
    udevadm control --reload-rules || true
    udevadm trigger --subsystem-match=hidraw --action=change || true
fi'

# shellcheck disable=SC2016
readonly remove_rule_script='
set -e
rm -f "$1"
if [ "$2" = reload ] && command -v udevadm >/dev/null 2>&1; then
    udevadm control --reload-rules || true
fi'

install_rule() {
    local folder=$1 reload=no
    udev_reads "$folder" && reload=reload
    say "Installing the device access rule into $folder (needs root)..."
    as_root "$install_rule_script" "$here/setup/$rule_name" "$folder" "$rule_name" "$reload" ||
        fail "the device access rule was not installed"
    manifest_add rule "$folder/$rule_name"
}

# ---- install ---------------------------------------------------------------------------

# Which of this release's files are the user's, and where each goes, is the program's own rule
# (the Updater answers it, the same rule the program's updates follow): one line
# "<relative path>\t<kind>\t<target>" for each line of the list given, target empty when the
# file is not copied (the user's settings are merged instead; the version record is written
# only by the Updater).
place_files() {
    local prefix=$1 list=$2 answer
    answer=$("$here/Updater" -user-files "$prefix" <"$list") || return 1
    [ "$(printf '%s\n' "$answer" | wc -l)" -eq "$(wc -l <"$list")" ] || return 1
    paste "$list" <(printf '%s\n' "$answer")
}

# A kept configuration gets the settings this release added, with this release's values; every
# value the user's file holds stays (the Updater merges it, keeping the old file beside it).
merge_configuration() {
    local conf=$1
    "$here/Updater" -merge-conf "$here/Resources/profiles/conf.xml" "$conf" ||
        say "Note: the new settings of this release could not be added to $conf; it was kept as it was."
}

# The versions this release ships go into the installation's records (the client's into its
# conf.xml, every other byte kept), so update checks report them and no older package is taken.
record_versions() {
    local prefix=$1
    "$here/Updater" -record-shipped "$here" "$prefix" ||
        say "Note: the installed versions could not be recorded in $prefix; updates will be refused until they are."
}

# Files an earlier version shipped and this one does not, the user's own excepted.
remove_dropped_files() {
    local prefix=$1 relative kind target dropped=() list
    [ -f "$prefix/setup/files.txt" ] || return 0
    list=$prefix/.zqa300-dropped
    comm -23 <(sort "$prefix/setup/files.txt") <(sort "$here/setup/files.txt") >"$list"
    if [ -s "$list" ]; then
        while IFS=$'\t' read -r relative kind target; do
            [ "$kind" = program ] && dropped+=("$prefix/$relative")
        done < <(place_files "$prefix" "$list" || true)
    fi
    rm -f -- "$list"
    [ ${#dropped[@]} -eq 0 ] || rm -f -- "${dropped[@]}"
}

# The shipped files are copied beside the installation first and then linked into place over
# the old ones: a failed copy leaves the installed program as it was, and no file is ever half
# written. The user's documents and settings stay; a shipped document the user has lands
# beside it as its shipped default ("<name>.default.xml").
copy_program() {
    local prefix=$1 staging=$1/.zqa300-new relative kind target placement kept_conf=
    rm -rf -- "$staging"
    mkdir -p "$staging"
    (cd "$here" && xargs -d '\n' -a setup/files.txt cp --parents --preserve=mode -t "$staging" --) ||
        { rm -rf -- "$staging"; fail "copying the program into $prefix failed; nothing was changed"; }
    placement=$(place_files "$prefix" "$here/setup/files.txt") || {
        rm -rf -- "$staging"
        report_missing_libraries "$here"
        fail "$here/Updater could not tell the user's files from the program's; nothing was changed"
    }
    while IFS=$'\t' read -r relative kind target; do
        [ "$target" = "$relative" ] && continue
        if [ -z "$target" ]; then
            [ "$kind" = settings ] && kept_conf=1
            rm -f -- "$staging/$relative"
        else
            mkdir -p -- "$(dirname -- "$staging/$target")"
            mv -f -- "$staging/$relative" "$staging/$target"
        fi
    done <<<"$placement"
    remove_dropped_files "$prefix"
    cp -al --remove-destination "$staging/." "$prefix/"
    rm -rf -- "$staging"
    [ -n "$kept_conf" ] && merge_configuration "$prefix/Resources/profiles/conf.xml"
    record_versions "$prefix"
    return 0
}

write_desktop_entry() {
    local prefix=$1 data_home=$2 entry
    entry=$data_home/applications/$entry_id.desktop
    make_folder "$data_home/applications"
    cat >"$entry.zqa300-new" <<EOF
[Desktop Entry]
Type=Application
Version=1.4
Name=ZQA300 Keyboard
GenericName=Keyboard Settings
Comment=Lighting, keys, macros and profiles of the ZQA300 gaming keyboard
Icon=$entry_id
TryExec=$(string_value "$prefix/velk")
Exec=$(exec_argument "$prefix/velk")
Terminal=false
Categories=Settings;HardwareSettings;
Keywords=keyboard;macro;lighting;RGB;
StartupWMClass=velk
EOF
    mv -f "$entry.zqa300-new" "$entry"
    manifest_add file "$entry"
}

install_icons() {
    local data_home=$1 relative icon
    while IFS= read -r relative; do
        case "$relative" in
            setup/icons/*)
                icon=$data_home/icons/${relative#setup/icons/}
                make_folder "${icon%/*}"
                manifest_add file "$icon"
                ;;
        esac
    done <"$here/setup/files.txt"
    cp -R --preserve=mode "$here/setup/icons/." "$data_home/icons/"
    # Menus notice new icons by the theme folder's time.
    touch "$data_home/icons/hicolor"
}

report_missing_libraries() {
    local prefix=$1 missing library
    command -v ldd >/dev/null 2>&1 || return 0
    missing=$(for program in velk Updater CrashReporter libdc.so; do
        [ -f "$prefix/$program" ] && ldd "$prefix/$program" 2>/dev/null | awk '/not found/ {print $1}'
    done | sort -u)
    [ -n "$missing" ] || return 0
    say ""
    say "The program needs libraries this computer lacks:"
    while IFS= read -r library; do say "  $library"; done <<<"$missing"
    if [ -s "$here/setup/debian-packages.txt" ] && command -v apt-get >/dev/null 2>&1; then
        say "Install them with:"
        say "  sudo apt-get install $(tr '\n' ' ' <"$here/setup/debian-packages.txt")"
    fi
}

is_home_or_root() {
    [ "$1" = / ] || [ "$1" = "$HOME" ] || [ "$1" = "$(physical_path "$HOME")" ]
}

check_install_prefix() {
    local prefix=$1
    is_home_or_root "$prefix" && fail "Refusing to install into $prefix: it is your home folder or the root folder."
    if [ -d "$prefix" ] && [ ! -f "$prefix/$manifest_name" ] &&
        [ -n "$(ls -A "$prefix" 2>/dev/null)" ]; then
        fail "$prefix holds other files; choose an empty or new folder with --prefix."
    fi
}

do_install() {
    local prefix=$1 rules=$2 udev_dir=$3 data_home
    data_home=$(xdg_folder "${XDG_DATA_HOME:-}" "$HOME/.local/share")
    check_install_prefix "$prefix"
    if [ "$EUID" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
        say "Note: installing for root. Run it without sudo to install it for $SUDO_USER."
    fi
    program_folder=$prefix
    manifest_read "$prefix"
    if [ "$prefix" != "$here" ]; then
        stop_running "$prefix"
        make_folder "$prefix"
        copy_program "$prefix"
    fi
    write_desktop_entry "$prefix" "$data_home"
    install_icons "$data_home"
    [ "$rules" = yes ] && install_rule "$udev_dir"
    manifest_write "$prefix"
    say "Installed ZQA300 Keyboard into $prefix."
    say "Start it from your desktop's menu (Settings), or with: \"$prefix/velk\""
    [ "$rules" = yes ] || say "To use the keyboard without root, run: \"$prefix/install.sh\" --system-rules"
    report_missing_libraries "$prefix"
}

# ---- uninstall -------------------------------------------------------------------------

backup_user_files() {
    local prefix=$1 data_home=$2 backup stamp item found=no
    for item in view/xml Resources/profiles/conf.xml tupdates/backup; do
        [ -e "$prefix/$item" ] && found=yes
    done
    [ "$found" = yes ] || return 0
    stamp=$(date +%Y-%m-%d-%H%M%S)
    backup=$data_home/zqa300-backup/$stamp
    [ -e "$backup" ] && backup=$backup-$$
    mkdir -p "$backup"
    for item in view/xml Resources/profiles/conf.xml tupdates/backup; do
        [ -e "$prefix/$item" ] || continue
        mkdir -p "$backup/$(dirname "$item")"
        cp -a "$prefix/$item" "$backup/$item" || fail "could not back up $item; nothing was removed"
    done
    say "Your profiles and settings are kept in $backup"
}

remove_autostart_entry() {
    local prefix=$1 entry line raw quoted starts_this=no
    entry=$(xdg_folder "${XDG_CONFIG_HOME:-}" "$HOME/.config")/autostart/varodin.desktop
    [ -f "$entry" ] || return 0
    raw=$prefix/velk
    quoted=$(exec_argument "$raw")
    while IFS= read -r line; do
        case "$line" in
            "Exec=$quoted" | "Exec=$quoted "* | "Exec=$raw" | "Exec=$raw "*) starts_this=yes ;;
        esac
    done <"$entry"
    # Only the entry that starts this copy; another copy's entry stays.
    [ "$starts_this" = yes ] && rm -f "$entry"
    return 0
}

# The device access rule goes only from the one path an installation with these options writes
# it to, and only when the file there is the rule this program ships. The manifest lies in a
# folder the user can write, so a path it names is never removed as root.
remove_rule() {
    local prefix=$1 udev_dir=$2 noted=$3 rule=$2/$rule_name reload=no
    if [ ! -e "$rule" ]; then
        [ "$noted" = "$rule" ] || [ -z "$noted" ] ||
            say "The device access rule was installed into $(dirname "$noted"); to remove it too, run the uninstall again with --udev-dir $(dirname "$noted")."
        return 0
    fi
    if ! cmp -s "$rule" "$prefix/setup/$rule_name"; then
        say "$rule is not the rule this program installed, so it stays."
        return 0
    fi
    udev_reads "$udev_dir" && reload=reload
    say "Removing the device access rule $rule (needs root)..."
    if ! as_root "$remove_rule_script" "$rule" "$reload"; then
        printf 'install.sh: The rule stays; an administrator can remove it with: rm %s\n' "$rule" >&2
        return 1
    fi
}

do_uninstall() {
    local prefix=$1 purge=$2 udev_dir=$3 data_home line kind path status=0 dirs=() noted_rule="" cache_folder
    data_home=$(xdg_folder "${XDG_DATA_HOME:-}" "$HOME/.local/share")
    [ -f "$prefix/$manifest_name" ] || fail "There is no ZQA300 installation in $prefix; name its folder with --prefix."
    is_home_or_root "$prefix" && fail "Refusing to remove $prefix: it is your home folder or the root folder."
    manifest_read "$prefix"
    stop_running "$prefix"
    [ "$purge" = yes ] || backup_user_files "$prefix" "$data_home"
    for line in "${manifest[@]+"${manifest[@]}"}"; do
        kind=${line%%	*}
        path=${line#*	}
        case "$kind" in
            file) rm -f "$path" ;;
            dir) dirs=("$path" "${dirs[@]+"${dirs[@]}"}") ;;
            rule) noted_rule=$path ;;
        esac
    done
    if [ -n "$noted_rule" ] || [ -e "$udev_dir/$rule_name" ]; then
        remove_rule "$prefix" "$udev_dir" "$noted_rule" || status=1
    fi
    remove_autostart_entry "$prefix"
    # The browser cache the program keeps for the user (nothing of the user's own lies there).
    cache_folder=$(xdg_folder "${XDG_CACHE_HOME:-}" "$HOME/.cache")/zqa300
    if [ -d "$cache_folder" ] && [ ! -L "$cache_folder" ]; then rm -rf -- "$cache_folder"; fi
    rm -rf -- "$prefix"
    # Folders the installation created, deepest first, when nothing else lives in them.
    while IFS= read -r path; do
        [ -z "$path" ] || rmdir -- "$path" 2>/dev/null || true
    done < <(printf '%s\n' "${dirs[@]+"${dirs[@]}"}" | awk '{print length, $0}' | sort -rn | cut -d' ' -f2-)
    say "ZQA300 Keyboard is uninstalled."
    return "$status"
}

# ---- main ------------------------------------------------------------------------------

# The program folder, or the nearest part of it that exists, must be a folder.
check_prefix_is_folder() {
    local path=$1
    while [ ! -e "$path" ] && [ "$path" != / ]; do path=$(dirname "$path"); done
    [ -d "$path" ] || fail "$path is a file, not a folder; name a folder with --prefix."
}

main() {
    local prefix="" rules=no udev_dir=$default_udev_dir uninstall=no purge=no
    while [ $# -gt 0 ]; do
        case "$1" in
            --prefix) [ $# -ge 2 ] || fail "The option --prefix needs a folder."; prefix=$2; shift ;;
            --prefix=*) prefix=${1#--prefix=} ;;
            --system-rules) rules=yes ;;
            --udev-dir) [ $# -ge 2 ] || fail "The option --udev-dir needs a folder."; udev_dir=$2; shift ;;
            --udev-dir=*) udev_dir=${1#--udev-dir=} ;;
            --uninstall) uninstall=yes ;;
            --purge) purge=yes ;;
            -h | --help) usage; return 0 ;;
            *) usage >&2; fail "There is no option $1." ;;
        esac
        shift
    done
    [ -n "${HOME:-}" ] || fail "HOME is not set; the installation goes below your home folder."
    [ "$purge" = no ] || [ "$uninstall" = yes ] || fail "The option --purge goes only with --uninstall."
    if [ -z "$prefix" ]; then
        # Run from an installed copy, the copy is meant.
        if [ -f "$here/$manifest_name" ]; then prefix=$here; else prefix=$HOME/.local/opt/zqa300; fi
    fi
    prefix=$(absolute_path "$prefix")
    check_prefix_is_folder "$prefix"
    prefix=$(physical_path "$prefix")
    udev_dir=$(absolute_path "$udev_dir")
    case "$prefix$udev_dir" in
        *$'\n'*) fail "Folder names with line breaks are not supported." ;;
    esac
    # Desktops built on GLib look for the program under the escaped name ("%%") and never start it.
    case "$prefix" in
        *%*) [ "$uninstall" = yes ] || fail "The menu cannot start a program from a folder named with %; choose another --prefix." ;;
    esac
    if [ "$uninstall" = yes ]; then
        do_uninstall "$prefix" "$purge" "$udev_dir"
    else
        [ -f "$here/setup/files.txt" ] || fail "Run install.sh from the unpacked release folder."
        do_install "$prefix" "$rules" "$udev_dir"
    fi
}

main "$@"
