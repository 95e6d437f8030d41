"""A package checker: an MSI package's tables read as data (`msiinfo export`), held to what
Windows Installer does with them, which Wine's msiexec is more lenient about, and to what the
package's source says each custom action needs (samples/installer-msi/actions.txt).

violations(package, intent) lists, in words, every place where Windows Installer would do
something else than the source means:
- a custom action's type bits (when it runs: 0x400 in the script, 0x100 rollback, 0x200 commit;
  0x800 not impersonated; 0x40 return ignored) against its declared execution, context, return;
- an action that must write or delete below HKEY_LOCAL_MACHINE but runs impersonated (under UAC
  the user's standard token: denied) or immediately (outside the transaction), and one that
  needs the user's desktop or shell but runs as LocalSystem (session 0);
- a deferred, rollback or commit action that reads anything but CustomActionData (there is no
  other property while the script runs), or whose command line or data is formatted from a
  public property (a user's text that would steer what runs elevated);
- a rollback action scheduled after an action it undoes (it would not be in the script when that
  one fails), or that names nothing it undoes;
- a deferred, rollback or commit action outside InstallInitialize..InstallFinalize; an immediate
  action that can fail the installation after RemoveExistingProducts removed the older version;
- a RemoveRegistry row, or a Registry row that removes a key ("-", "*", "+"), on a key the
  package does not own;
- a component with more than one PE file, or whose key path is not one of its files; a row of
  RemoveFile, IniFile, Registry or RemoveRegistry whose component the package does not have (it
  would never be acted on);
- an action of the package not in the declaration, or declared and missing."""
import re
import subprocess

# Custom action type bits (msidbCustomActionType*).
IN_SCRIPT = 0x400
ROLLBACK = 0x100
COMMIT = 0x200
NO_IMPERSONATE = 0x800
CONTINUE = 0x40
SCHEDULING = ROLLBACK | COMMIT
EXECUTION_BITS = {"immediate": 0, "deferred": IN_SCRIPT, "rollback": IN_SCRIPT | ROLLBACK,
                  "commit": IN_SCRIPT | COMMIT}
PE_SUFFIXES = (".exe", ".dll", ".sys", ".ocx", ".cpl", ".scr", ".drv", ".efi")
# A property in brackets of a formatted text, and a public one: no lower-case letter.
PROPERTY_REFERENCE = re.compile(r"\[([A-Za-z_][A-Za-z0-9_.]*)\]")


def export(package, table):
    """The rows of one table as dicts (column name -> text); [] for a table the package lacks."""
    result = subprocess.run(["msiinfo", "export", str(package), table], capture_output=True, text=True,
                            timeout=60)
    if result.returncode != 0:
        if table in tables(package):
            raise RuntimeError("msiinfo export %s %s: %s" % (package, table, result.stderr))
        return []
    lines = result.stdout.split("\r\n") if "\r\n" in result.stdout else result.stdout.split("\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def tables(package):
    result = subprocess.run(["msiinfo", "tables", str(package)], capture_output=True, text=True,
                            timeout=60, check=True)
    return set(result.stdout.split())


def read_intent(path):
    """actions.txt: {action: {execution, context, needs, return, undoes, reads}}."""
    intent = {}
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for line in lines:
        if not line.strip() or line.startswith("#"):
            continue
        action, execution, context, needs, ret, undoes, reads = line.split()
        listed = lambda text: set() if text == "-" else set(text.split(","))
        intent[action] = {"execution": execution, "context": context, "needs": listed(needs), "return": ret,
                          "undoes": listed(undoes), "reads": listed(reads)}
    return intent


def is_public(name):
    return not any(c.islower() for c in name)


def violations(package, intent, owned_keys=()):
    found = []
    actions = {row["Action"]: row for row in export(package, "CustomAction")}
    sequence = {row["Action"]: int(row["Sequence"]) for row in export(package, "InstallExecuteSequence")
                if row.get("Sequence")}
    for name in sorted(set(actions) - set(intent)):
        found.append("%s: a custom action the declaration does not list" % name)
    for name in sorted(set(intent) - set(actions)):
        found.append("%s: declared, but not in the package" % name)
    deferred_names = {name for name, row in actions.items() if int(row["Type"]) & IN_SCRIPT}

    for name, want in sorted(intent.items()):
        row = actions.get(name)
        if row is None:
            continue
        kind = int(row["Type"])
        execution = want["execution"]
        scripted = execution != "immediate"
        if (kind & (IN_SCRIPT | SCHEDULING)) != EXECUTION_BITS[execution]:
            found.append("%s: type %d runs %s, not %s" % (name, kind, describe_execution(kind), execution))
        if scripted and want["context"] == "system" and not kind & NO_IMPERSONATE:
            found.append("%s: type %d runs impersonated (the user's token), not as the system" % (name, kind))
        if scripted and want["context"] == "user" and kind & NO_IMPERSONATE:
            found.append("%s: type %d runs as the system, not as the user" % (name, kind))
        if not scripted and kind & NO_IMPERSONATE:
            found.append("%s: type %d has the no-impersonate bit, which an immediate action does not use" % (name, kind))
        if bool(kind & CONTINUE) != (want["return"] == "ignore"):
            found.append("%s: type %d %s its return, not %s" % (
                name, kind, "ignores" if kind & CONTINUE else "checks", want["return"]))
        # What it needs against where it runs.
        if "hklm" in want["needs"]:
            if not scripted:
                found.append("%s: writes below HKEY_LOCAL_MACHINE but runs immediately, outside the transaction" % name)
            elif not kind & NO_IMPERSONATE:
                found.append("%s: writes below HKEY_LOCAL_MACHINE but runs impersonated: under UAC the user's "
                             "standard token is denied" % name)
        if "desktop" in want["needs"] and kind & NO_IMPERSONATE:
            found.append("%s: needs the user's desktop or shell but runs as LocalSystem in session 0" % name)
        if scripted:
            other = want["reads"] - {"CustomActionData"}
            if other:
                found.append("%s: a %s action reads %s; only CustomActionData is there while the script runs"
                             % (name, execution, ", ".join(sorted(other))))
            public = [p for p in PROPERTY_REFERENCE.findall(row.get("Target", "")) if is_public(p)]
            if public:
                found.append("%s: its command line is formatted from the public properties %s"
                             % (name, ", ".join(public)))
            at = sequence.get(name)
            if at is None:
                found.append("%s: a %s action that is not in InstallExecuteSequence" % (name, execution))
            elif not sequence.get("InstallInitialize", 0) < at < sequence.get("InstallFinalize", 0):
                found.append("%s: a %s action at %d, outside InstallInitialize..InstallFinalize" % (name, execution, at))
        if execution == "rollback":
            if not want["undoes"]:
                found.append("%s: a rollback action that names nothing it undoes" % name)
            for undone in sorted(want["undoes"]):
                if undone not in sequence:
                    found.append("%s: undoes %s, which is not in InstallExecuteSequence" % (name, undone))
                elif name in sequence and sequence[name] > sequence[undone]:
                    found.append("%s: a rollback action at %d, after %s (%d), which it undoes"
                                 % (name, sequence[name], undone, sequence[undone]))
    # RemoveExistingProducts before InstallInitialize removes the older version at once, outside
    # the script: an action that can still fail the installation after it leaves neither version.
    removal = sequence.get("RemoveExistingProducts")
    if removal is not None and removal < sequence.get("InstallInitialize", 0):
        for name, want in sorted(intent.items()):
            at = sequence.get(name)
            if (name in actions and want["execution"] == "immediate" and want["return"] == "check"
                    and int(actions[name]["Type"]) & 0x3F != 51 and at is not None
                    and removal < at < sequence["InstallInitialize"]):
                found.append("%s: can fail the installation at %d, after RemoveExistingProducts (%d) removed the "
                             "older version" % (name, at, removal))
    # The data of a deferred action set from a user's text.
    for name, row in sorted(actions.items()):
        if int(row["Type"]) & 0x3F == 51 and row.get("Source") in deferred_names:
            public = [p for p in PROPERTY_REFERENCE.findall(row.get("Target", "")) if is_public(p)]
            if public:
                found.append("%s: sets the data of %s from the public properties %s, unchecked"
                             % (name, row["Source"], ", ".join(public)))

    owned = {key.lower() for key in owned_keys}
    for row in export(package, "RemoveRegistry"):
        if row["Key"].lower() not in owned:
            found.append("RemoveRegistry %s: removes %s, a key the package does not own"
                         % (row["RemoveRegistry"], row["Key"] + ("" if row.get("Name") in ("", "-") else "\\" + row["Name"])))
    for row in export(package, "Registry"):
        if row.get("Name") in ("-", "*", "+") and row["Key"].lower() not in owned:
            found.append("Registry %s: %r removes the key %s, which the package does not own"
                         % (row["Registry"], row["Name"], row["Key"]))

    components = {row["Component"] for row in export(package, "Component")}
    for table, key in (("RemoveFile", "FileKey"), ("IniFile", "IniFile"), ("Registry", "Registry"),
                       ("RemoveRegistry", "RemoveRegistry")):
        for row in export(package, table):
            if row["Component_"] not in components:
                found.append("%s %s: belongs to the component %s, which the package does not have"
                             % (table, row[key], row["Component_"]))

    files = export(package, "File")
    for component in export(package, "Component"):
        own = [f for f in files if f["Component_"] == component["Component"]]
        programs = [f["File"] for f in own if long_name(f["FileName"]).lower().endswith(PE_SUFFIXES)]
        if len(programs) > 1:
            found.append("Component %s: %d PE files (%s); one a component" % (
                component["Component"], len(programs), ", ".join(programs)))
        if own and component["KeyPath"] not in {f["File"] for f in own}:
            found.append("Component %s: its key path %r is not one of its files" % (
                component["Component"], component["KeyPath"]))
    return found


def long_name(file_name):
    """The long name of a File table name "SHORT~1.EXE|Long name.exe"."""
    return file_name.split("|")[-1]


def describe_execution(kind):
    if not kind & IN_SCRIPT:
        return "immediately"
    return {0: "deferred", ROLLBACK: "as a rollback action", COMMIT: "as a commit action"}.get(
        kind & SCHEDULING, "in the script (0x300)")
