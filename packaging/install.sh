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

# Files that hold the user's own data: kept when installing over an installation.
is_user_file() {
    case "$1" in
        Resources/profiles/conf.xml) return 0 ;;
        view/xml/*.default.xml) return 1 ;;
        view/xml/*.xml) return 0 ;;
    esac
    return 1
}

# The new version goes into a kept configuration, so update checks report it.
set_client_version() {
    local conf=$1 version
    version=$(sed -n 's/.*<client [^>]*version="\([^"]*\)".*/\1/p' "$here/Resources/profiles/conf.xml")
    [ -n "$version" ] || return 0
    sed "/<client /s/ version=\"[^\"]*\"/ version=\"$version\"/" "$conf" >"$conf.zqa300-new"
    mv -f "$conf.zqa300-new" "$conf"
}

# A kept configuration gets the settings this release added, with this release's values; every
# value the user's file holds stays (the Updater merges it, keeping the old file beside it).
merge_configuration() {
    local conf=$1
    "$here/Updater" -merge-conf "$here/Resources/profiles/conf.xml" "$conf" ||
        say "Note: the new settings of this release could not be added to $conf; it was kept as it was."
}

# Files an earlier version shipped and this one does not, the user's own excepted.
remove_dropped_files() {
    local prefix=$1 relative dropped=()
    [ -f "$prefix/setup/files.txt" ] || return 0
    while IFS= read -r relative; do
        is_user_file "$relative" || dropped+=("$prefix/$relative")
    done < <(comm -23 <(sort "$prefix/setup/files.txt") <(sort "$here/setup/files.txt"))
    [ ${#dropped[@]} -eq 0 ] || rm -f -- "${dropped[@]}"
}

# The shipped files are copied beside the installation first and then linked into place over
# the old ones: a failed copy leaves the installed program as it was, and no file is ever half
# written. The user's documents and settings stay.
copy_program() {
    local prefix=$1 staging=$1/.zqa300-new relative kept=() kept_conf=
    rm -rf -- "$staging"
    mkdir -p "$staging"
    (cd "$here" && xargs -d '\n' -a setup/files.txt cp --parents --preserve=mode -t "$staging" --) ||
        { rm -rf -- "$staging"; fail "copying the program into $prefix failed; nothing was changed"; }
    while IFS= read -r relative; do
        if is_user_file "$relative" && [ -f "$prefix/$relative" ]; then
            kept+=("$staging/$relative")
            [ "$relative" = Resources/profiles/conf.xml ] && kept_conf=1
        fi
    done <"$here/setup/files.txt"
    [ ${#kept[@]} -eq 0 ] || rm -f -- "${kept[@]}"
    remove_dropped_files "$prefix"
    cp -al --remove-destination "$staging/." "$prefix/"
    rm -rf -- "$staging"
    if [ -f "$prefix/Resources/profiles/conf.xml" ]; then
        [ -n "$kept_conf" ] && merge_configuration "$prefix/Resources/profiles/conf.xml"
        set_client_version "$prefix/Resources/profiles/conf.xml"
    fi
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
    is_home_or_root "$prefix" && fail "refusing to install into $prefix"
    if [ -d "$prefix" ] && [ ! -f "$prefix/$manifest_name" ] &&
        [ -n "$(ls -A "$prefix" 2>/dev/null)" ]; then
        fail "$prefix holds other files; choose an empty or new folder with --prefix"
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

do_uninstall() {
    local prefix=$1 purge=$2 data_home line kind path status=0 dirs=()
    data_home=$(xdg_folder "${XDG_DATA_HOME:-}" "$HOME/.local/share")
    [ -f "$prefix/$manifest_name" ] || fail "no ZQA300 installation in $prefix (use --prefix)"
    is_home_or_root "$prefix" && fail "refusing to remove $prefix"
    manifest_read "$prefix"
    stop_running "$prefix"
    [ "$purge" = yes ] || backup_user_files "$prefix" "$data_home"
    for line in "${manifest[@]+"${manifest[@]}"}"; do
        kind=${line%%	*}
        path=${line#*	}
        case "$kind" in
            file) rm -f "$path" ;;
            dir) dirs=("$path" "${dirs[@]+"${dirs[@]}"}") ;;
            rule)
                [ -e "$path" ] || continue
                local reload=no
                udev_reads "$(dirname "$path")" && reload=reload
                say "Removing the device access rule $path (needs root)..."
                if ! as_root "$remove_rule_script" "$path" "$reload"; then
                    printf 'install.sh: the rule stays; an administrator can remove it: rm %s\n' "$path" >&2
                    status=1
                fi
                ;;
        esac
    done
    remove_autostart_entry "$prefix"
    rm -rf -- "$prefix"
    # Folders the installation created, deepest first, when nothing else lives in them.
    while IFS= read -r path; do
        [ -z "$path" ] || rmdir -- "$path" 2>/dev/null || true
    done < <(printf '%s\n' "${dirs[@]+"${dirs[@]}"}" | awk '{print length, $0}' | sort -rn | cut -d' ' -f2-)
    say "ZQA300 Keyboard is uninstalled."
    return "$status"
}

# ---- main ------------------------------------------------------------------------------

main() {
    local prefix="" rules=no udev_dir=$default_udev_dir uninstall=no purge=no
    while [ $# -gt 0 ]; do
        case "$1" in
            --prefix) [ $# -ge 2 ] || fail "--prefix needs a folder"; prefix=$2; shift ;;
            --prefix=*) prefix=${1#--prefix=} ;;
            --system-rules) rules=yes ;;
            --udev-dir) [ $# -ge 2 ] || fail "--udev-dir needs a folder"; udev_dir=$2; shift ;;
            --udev-dir=*) udev_dir=${1#--udev-dir=} ;;
            --uninstall) uninstall=yes ;;
            --purge) purge=yes ;;
            -h | --help) usage; return 0 ;;
            *) usage >&2; fail "unknown option $1" ;;
        esac
        shift
    done
    [ -n "${HOME:-}" ] || fail "HOME is not set"
    [ "$purge" = no ] || [ "$uninstall" = yes ] || fail "--purge goes with --uninstall"
    if [ -z "$prefix" ]; then
        # Run from an installed copy, the copy is meant.
        if [ -f "$here/$manifest_name" ]; then prefix=$here; else prefix=$HOME/.local/opt/zqa300; fi
    fi
    prefix=$(physical_path "$(absolute_path "$prefix")")
    udev_dir=$(absolute_path "$udev_dir")
    case "$prefix$udev_dir" in
        *$'\n'*) fail "folder names with line breaks are not supported" ;;
    esac
    # Desktops built on GLib look for the program under the escaped name ("%%") and never start it.
    case "$prefix" in
        *%*) [ "$uninstall" = yes ] || fail "the menu cannot start a program from a folder named with %; choose another --prefix" ;;
    esac
    if [ "$uninstall" = yes ]; then
        do_uninstall "$prefix" "$purge"
    else
        [ -f "$here/setup/files.txt" ] || fail "run install.sh from the unpacked release folder"
        do_install "$prefix" "$rules" "$udev_dir"
    fi
}

main "$@"
