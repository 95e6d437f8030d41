#!/usr/bin/perl
# Keeps one Wine session's mount namespace open for the calls that join it
# (session_namespace.sh), and ends once nothing else has been in it for a few
# seconds, so that the namespace, and every mount in it, goes with the session.
#
#   session_keeper.pl STATE
#
# STATE is the session's path stem in its private state folder: the keeper
# writes "PID NAMESPACE" to STATE.pid once it runs, and before it ends takes
# STATE.lock (never waiting for it) so that no call can be joining meanwhile.
# It runs with the Perl of whichever root it is in, so it uses nothing but
# Perl's core.
use strict;
use warnings;
use Fcntl qw(:flock O_WRONLY O_CREAT O_EXCL);

my $state = shift or die "usage: session_keeper.pl STATE\n";
# What the calls that join check before they trust STATE.pid.
$0 = "orvanta-session-keeper $state";
my $mine = readlink("/proc/self/ns/mnt") or die "session_keeper: no mount namespace: $!\n";
my $idle_ticks_to_end = 3;

sub others_in_namespace {
    opendir(my $proc, "/proc") or return 1;
    while (defined(my $entry = readdir $proc)) {
        next unless $entry =~ /^\d+$/ && $entry != $$;
        my $ns = readlink("/proc/$entry/ns/mnt");
        return 1 if defined $ns && $ns eq $mine;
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

sub pid_file_is_mine {
    open(my $in, "<", "$state.pid") or return 0;
    my $line = <$in> // "";
    return $line =~ /^$$ /;
}

write_pid_file();
my $idle = 0;
while (1) {
    sleep 1;
    if (others_in_namespace()) {
        $idle = 0;
        next;
    }
    next if ++$idle < $idle_ticks_to_end;
    open(my $lock, ">>", "$state.lock") or exit 0;
    # A call holding the lock is joining right now: look again next tick.
    next unless flock($lock, LOCK_EX | LOCK_NB);
    if (others_in_namespace()) {
        $idle = 0;
        next;
    }
    unlink "$state.pid", "$state.bound" if pid_file_is_mine();
    exit 0;
}
