#!/usr/bin/perl
# Holds one Wine session's namespace open for the calls that join it (session_namespace.sh), and removes its files at its end.
#
#   session_keeper.pl STATE
#
# STATE is the session's path stem in the sessions' folder, which only root
# can enter. The keeper takes STATE.live and holds it locked for as long as it
# runs (that lock, not its pid, tells the calls that it runs), then writes
# "PID NAMESPACE" to STATE.pid. It ends once nothing else has been in its
# namespace for a few seconds, so that the namespace, and every mount in it,
# goes with the session: first it takes STATE.lock (never waiting for it), so
# that no call is joining meanwhile, and removes the session's files. It also
# removes those that killed keepers of other sessions left, once nothing runs
# in their namespaces. It runs with the Perl of whichever root it is in, so it
# uses nothing but Perl's core.
use strict;
use warnings;
use Fcntl qw(:flock O_WRONLY O_CREAT O_EXCL);
use File::Basename qw(dirname);

my $state = shift or die "usage: session_keeper.pl STATE\n";
$0 = "orvanta-session-keeper $state";
my $mine = readlink("/proc/self/ns/mnt") or die "session_keeper: no mount namespace: $!\n";
my $idle_ticks_to_end = 3;
my @leftovers = (".pid", ".bound", ".live", ".lock");

open(my $live, ">>", "$state.live") or die "session_keeper: $state.live: $!\n";
flock($live, LOCK_EX | LOCK_NB) or die "session_keeper: another keeper holds $state.live\n";

sub processes_in {
    my ($namespace) = @_;
    opendir(my $proc, "/proc") or return 1;
    while (defined(my $entry = readdir $proc)) {
        next unless $entry =~ /^\d+$/ && $entry != $$;
        my $ns = readlink("/proc/$entry/ns/mnt");
        return 1 if defined $ns && $ns eq $namespace;
    }
    return 0;
}

sub write_pid_file {
    my $tmp = "$state.pid.$$";
    unlink $tmp;
    sysopen(my $out, $tmp, O_WRONLY | O_CREAT | O_EXCL, 0600) or die "session_keeper: $tmp: $!\n";
    print {$out} "$$ $mine\n";
    close $out or die "session_keeper: $tmp: $!\n";
    rename($tmp, "$state.pid") or die "session_keeper: $state.pid: $!\n";
}

# The files of a session whose keeper was killed: theirs to remove once no
# call and no keeper holds them and nothing runs in the namespace it wrote down.
sub remove_killed_sessions {
    my $folder = dirname($state);
    opendir(my $dh, $folder) or return;
    for my $name (readdir $dh) {
        next unless $name =~ /^([\w-]+)\.lock$/;
        my $other = "$folder/$1";
        next if $other eq $state;
        open(my $lock, "<", "$other.lock") or next;
        flock($lock, LOCK_EX | LOCK_NB) or next;
        if (open(my $other_live, "<", "$other.live")) {
            flock($other_live, LOCK_EX | LOCK_NB) or next;
        }
        if (open(my $in, "<", "$other.pid")) {
            my (undef, $ns) = split ' ', (<$in> // "");
            next if defined $ns && processes_in($ns);
        }
        unlink map { "$other$_" } @leftovers;
    }
}

write_pid_file();
my $idle = 0;
while (1) {
    sleep 1;
    if (processes_in($mine)) {
        $idle = 0;
        next;
    }
    next if ++$idle < $idle_ticks_to_end;
    open(my $lock, ">>", "$state.lock") or exit 0;
    # A call holding the lock is joining right now: look again next tick.
    next unless flock($lock, LOCK_EX | LOCK_NB);
    if (processes_in($mine)) {
        $idle = 0;
        next;
    }
    remove_killed_sessions();
    unlink map { "$state$_" } @leftovers;
    exit 0;
}
