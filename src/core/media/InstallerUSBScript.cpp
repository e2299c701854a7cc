#include "media/InstallerUSBScript.h"

#include "media/AppleInstallerUSBCommand.h"

#include <QStringList>

#include <algorithm>

namespace corbelan {

namespace {

// The fixed part of the script. @NAME@ marks where a tool path or a setting is spliced in.
//
// The log and status files live in a folder the person owns, so they may be swapped for links
// while the prompt is up. A POSIX shell cannot open without following links, so the script
// checks the names, opens them, and then checks that each open descriptor is that same regular
// file, owned by the person, with the name still no link; it writes nothing otherwise.
constexpr auto kBody = R"SCRIPT(fail() { printf 'RESULT failed %s\n' "$1" >&4; exit 1; }
check_cancelled() {
  if [ -e "$CANCEL" ] || ! @KILL@ -0 "$OWNER" 2>/dev/null; then printf 'RESULT stopped\n' >&4; exit 0; fi
}
run_owned() {
  LIMIT=$(($1 * 10)); KIND=$2; shift 2
  "$@" </dev/null &
  CPID=$!
  printf '%s %s\n' "$KIND" "$CPID" >&4
  STOPPED=""; TICKS=0
  while @KILL@ -0 "$CPID" 2>/dev/null; do
    if [ -e "$CANCEL" ] || ! @KILL@ -0 "$OWNER" 2>/dev/null; then STOPPED=cancel
    elif [ "$TICKS" -ge "$LIMIT" ]; then STOPPED=limit; fi
    if [ -n "$STOPPED" ]; then
      @PKILL@ -TERM -P "$CPID" 2>/dev/null; @KILL@ -TERM "$CPID" 2>/dev/null
      @SLEEP@ 2
      if @KILL@ -0 "$CPID" 2>/dev/null; then @PKILL@ -KILL -P "$CPID" 2>/dev/null; @KILL@ -KILL "$CPID" 2>/dev/null; fi
      break
    fi
    @SLEEP@ 0.1
    TICKS=$((TICKS + 1))
  done
  wait "$CPID"; RC=$?
  if [ "$STOPPED" = cancel ]; then printf 'RESULT stopped\n' >&4; exit 0; fi
  if [ "$STOPPED" = limit ]; then
    printf '%s\n' "The USB operation exceeded its time limit. The USB may be incomplete." >&3
    fail tool-exit-timeout
  fi
  return "$RC"
}
read_owned() { run_owned 30 CHECK "$@"; }
vget() { printf '%s' "$VINFO" | @PLUTIL@ -extract "$1" raw -o - - 2>/dev/null | @SED@ 's/^[[:space:]]*//;s/[[:space:]]*$//'; }
wget() { printf '%s' "$WINFO" | @PLUTIL@ -extract "$1" raw -o - - 2>/dev/null | @SED@ 's/^[[:space:]]*//;s/[[:space:]]*$//'; }
pget() { printf '%s' "$LAYOUT" | @PLISTBUDDY@ -c "Print :AllDisksAndPartitions:0:$1" /dev/stdin 2>/dev/null; }
disk_size() { SZ=$(wget Size); if [ -z "$SZ" ]; then SZ=$(wget TotalSize); fi; printf '%s' "$SZ"; }
check_identity() {
  { [ "$(vget VolumeUUID)" = "$UUID" ] && [ "$(vget ParentWholeDisk)" = "$DISK" ] && [ "$(vget MountPoint)" = "$VOL" ]; } || fail destination-changed
  { [ "$(vget Internal)" = false ] && [ "$(wget Internal)" = false ] && [ "$(wget VirtualOrPhysical)" = Physical ]; } || fail destination-internal
  [ "$(wget MediaName)" = "$MEDIA" ] || fail destination-changed
  [ "$(disk_size)" = "$SIZE" ] || fail destination-changed
}
read_identity() {
  VINFO=$(read_owned @DISKUTIL@ info -plist "$VOL") || fail destination-unavailable
  WINFO=$(read_owned @DISKUTIL@ info -plist "$DISK") || fail destination-unavailable
}
recheck_identity() { read_identity; check_identity; check_cancelled; }
owned_file() { [ -f "$1" ] && [ ! -L "$1" ] && [ "$(@STAT@ -f %u "$1")" = "$OWNERUID" ]; }
owned_file "$LOG" || exit 1
owned_file "$STATUS" || exit 1
exec 3>>"$LOG" 4>>"$STATUS" || exit 1
[ "$(@STAT@ -f %u:%d:%i <&3)" = "$OWNERUID:$(@STAT@ -f %d:%i "$LOG")" ] || exit 1
[ "$(@STAT@ -f %u:%d:%i <&4)" = "$OWNERUID:$(@STAT@ -f %d:%i "$STATUS")" ] || exit 1
owned_file "$LOG" || exit 1
owned_file "$STATUS" || exit 1
printf 'WRAPPER %s\n' "$$" >&4
check_cancelled
{ [ -f "$TOOL" ] && [ -x "$TOOL" ] && [ ! -L "$TOOL" ]; } || fail tool-missing
@ROOT_OWNER_CHECK@
case $(@STAT@ -f %Sp "$TOOL") in
  ?????w????|????????w?) fail tool-writable ;;
  ??????????) ;;
  *) fail tool-writable ;;
esac
@SIGNATURE_CHECK@
read_identity
check_identity
if [ -e "$VOL/Backups.backupdb" ] || [ -L "$VOL/Backups.backupdb" ]; then fail time-machine; fi
TMINFO=$(read_owned @TMUTIL@ destinationinfo 2>&1); TMRC=$?
if [ "$TMRC" -ne 0 ]; then
  case $TMINFO in
    *"No destinations"*|*"no destinations"*) ;;
    *) fail time-machine-unknown ;;
  esac
fi
if printf '%s\n' "$TMINFO" | @GREP@ -qF -- "$VOL"; then fail time-machine; fi
LAYOUT=$(read_owned @DISKUTIL@ list -plist "$DISK") || fail partition-changed
[ "$(pget DeviceIdentifier)" = "$DISK" ] || fail partition-changed
if [ "$NEEDS_GUID" = 0 ]; then
  { [ "$(pget Content)" = GUID_partition_scheme ] && [ "$(pget Partitions:0:DeviceIdentifier)" = "${DISK}s1" ] && [ "$(pget Partitions:0:Content)" = EFI ] && [ "$(pget Partitions:1:DeviceIdentifier)" = "${DISK}s2" ] && [ "$(pget Partitions:1:MountPoint)" = "$VOL" ] && [ -z "$(pget Partitions:2:DeviceIdentifier)" ]; } || fail partition-changed
  case $(pget Partitions:1:Content) in
    Apple_HFS|"Microsoft Basic Data") ;;
    *) fail partition-changed ;;
  esac
fi
printf 'AUTHORIZED\n' >&4
if [ "$NEEDS_GUID" = 1 ]; then
  check_cancelled
  { [ "$(pget DeviceIdentifier)" = "$DISK" ] && [ "$(pget Content)" = FDisk_partition_scheme ] && [ "$(pget Partitions:0:MountPoint)" = "$VOL" ] && [ -n "$(pget Partitions:0:DeviceIdentifier)" ] && [ -z "$(pget Partitions:1:DeviceIdentifier)" ]; } || fail partition-changed
  printf '%s\n' "Preparing the selected physical USB with GUID Partition Map..." >&3
  recheck_identity
  printf 'FORMATTING\n' >&4
  run_owned @FORMAT_TIMEOUT@ STARTED @DISKUTIL@ eraseDisk JHFS+ TessaryInstaller GPT "$DISK" >&3 2>&1 || fail format-failed
  check_cancelled
  VINFO=$(read_owned @DISKUTIL@ info -plist "${DISK}s2") || fail format-failed
  WINFO=$(read_owned @DISKUTIL@ info -plist "$DISK") || fail format-failed
  { [ "$(wget Internal)" = false ] && [ "$(wget VirtualOrPhysical)" = Physical ] && [ "$(wget MediaName)" = "$MEDIA" ] && [ "$(disk_size)" = "$SIZE" ]; } || fail format-failed
  { [ "$(vget ParentWholeDisk)" = "$DISK" ] && [ "$(vget VolumeName)" = TessaryInstaller ]; } || fail format-failed
  NEWVOL=$(vget MountPoint)
  case $NEWVOL in
    "$MOUNTROOT"/*/*) fail format-failed ;;
    "$MOUNTROOT"/?*) ;;
    *) fail format-failed ;;
  esac
  { [ -d "$NEWVOL" ] && [ ! -L "$NEWVOL" ]; } || fail format-failed
  LAYOUT=$(read_owned @DISKUTIL@ list -plist "$DISK") || fail format-failed
  { [ "$(pget DeviceIdentifier)" = "$DISK" ] && [ "$(pget Content)" = GUID_partition_scheme ] && [ "$(pget Partitions:0:DeviceIdentifier)" = "${DISK}s1" ] && [ "$(pget Partitions:0:Content)" = EFI ]; } || fail format-failed
  { [ "$(pget Partitions:1:DeviceIdentifier)" = "${DISK}s2" ] && [ "$(pget Partitions:1:MountPoint)" = "$NEWVOL" ] && [ "$(pget Partitions:1:Content)" = Apple_HFS ] && [ -z "$(pget Partitions:2:DeviceIdentifier)" ]; } || fail format-failed
  VOL=$NEWVOL
  UUID=$(vget VolumeUUID)
  [ -n "$UUID" ] || fail format-failed
  printf '%s\n' "GUID preparation complete. Starting Apple's installer tool..." >&3
fi
recheck_identity
run_owned @INSTALLER_TIMEOUT@ STARTED "$TOOL" --volume "$VOL" --nointeraction >&3 2>&1
RC=$?
if [ "$RC" -eq 0 ]; then printf 'RESULT ok\n' >&4; else printf 'RESULT failed tool-exit-%s\n' "$RC" >&4; fi
exit 0
)SCRIPT";

QString assignments(const QList<std::pair<const char *, QString>> &values)
{
    QStringList parts;
    for (const auto &[name, value] : values)
        parts.append(QString::fromLatin1(name) + u'=' + value);
    return parts.join(QStringLiteral("; ")) + u'\n';
}

} // namespace

QString InstallerUSBScript::quoted(const QString &text)
{
    return AppleInstallerUSBCommand::shellQuoted(text);
}

QString InstallerUSBScript::wrapper(const QString &installerApp, const InstallerUSBTarget &target,
                                    const QString &logFile, const QString &statusFile, const QString &cancelFile,
                                    qint32 ownerPID, quint32 ownerUID, const Tools &tools)
{
    QString script = QStringLiteral("PATH=/usr/bin:/bin:/usr/sbin:/sbin; export PATH\numask 077\n");
    script += assignments({{"LOG", quoted(logFile)},
                           {"STATUS", quoted(statusFile)},
                           {"CANCEL", quoted(cancelFile)},
                           {"OWNER", QString::number(ownerPID)},
                           {"OWNERUID", QString::number(ownerUID)}});
    script += assignments({{"TOOL", quoted(installerApp + QStringLiteral("/Contents/Resources/createinstallmedia"))},
                           {"VOL", quoted(target.mountPath)},
                           {"DISK", quoted(target.diskID)},
                           {"UUID", quoted(target.volumeUUID)}});
    script += assignments({{"MEDIA", quoted(target.mediaName)},
                           {"SIZE", QString::number(target.wholeDiskBytes)},
                           {"NEEDS_GUID", target.requiresGUIDPreparation ? QStringLiteral("1") : QStringLiteral("0")}});
    script += assignments({{"MOUNTROOT", quoted(tools.mountRoot)}});

    QString body = QString::fromUtf8(kBody);
    const QList<std::pair<const char *, QString>> splices{
        {"@ROOT_OWNER_CHECK@", tools.requireRootOwner
                                   ? QStringLiteral("[ \"$(@STAT@ -f %u \"$TOOL\")\" = 0 ] || fail tool-owner")
                                   : QStringLiteral(":")},
        {"@SIGNATURE_CHECK@",
         tools.requireAppleSignature
             ? QStringLiteral("read_owned @CODESIGN@ --verify -R=\"anchor apple\" \"$TOOL\" >/dev/null 2>&1 || fail "
                              "tool-signature")
             : QStringLiteral(":")},
        {"@FORMAT_TIMEOUT@", QString::number(std::max(1, tools.formatTimeoutSeconds))},
        {"@INSTALLER_TIMEOUT@", QString::number(std::max(1, tools.installerTimeoutSeconds))},
        {"@DISKUTIL@", tools.diskutil},
        {"@TMUTIL@", tools.tmutil},
        {"@CODESIGN@", tools.codesign},
        {"@PLUTIL@", tools.plutil},
        {"@GREP@", tools.grep},
        {"@PKILL@", tools.pkill},
        {"@STAT@", tools.stat},
        {"@SLEEP@", tools.sleep},
        {"@KILL@", tools.kill},
        {"@SED@", kSed},
        {"@PLISTBUDDY@", kPlistBuddy},
    };
    // The two checks come first: their text names further tools to splice.
    for (const auto &[token, value] : splices)
        body.replace(QString::fromLatin1(token), value);
    return script + body;
}

QString InstallerUSBScript::appleScript(const QString &wrapper, bool privileged)
{
    QString command = QStringLiteral("/bin/sh -c ") + quoted(wrapper) + QStringLiteral(" >/dev/null 2>&1 </dev/null &");
    command.replace(u'\\', QStringLiteral("\\\\"));
    command.replace(u'"', QStringLiteral("\\\""));
    QString line = QStringLiteral("do shell script \"") + command + u'"';
    if (privileged)
        line += QStringLiteral(" with administrator privileges with prompt \"") + kPrompt + u'"';
    return line;
}

} // namespace corbelan
