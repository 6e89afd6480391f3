#!/usr/bin/perl
# Reads a registry hive with Parse::Win32Registry, a parser independent of libhivex.
#
#   hive_reader.pl dump HIVE KEY           one line per value of KEY, in stored order:
#                                          name TAB type TAB data (strings as UTF-8)
#   hive_reader.pl loop HIVE KEY STOPFILE  reads HIVE again and again until STOPFILE
#                                          exists; prints "reads N bad M", where a bad
#                                          read is a file that is not a whole hive or
#                                          a KEY whose values cannot all be read
use strict;
use warnings;
use Parse::Win32Registry;
use Encode qw(decode);

binmode STDOUT, ':encoding(UTF-8)';
my ($mode, $hive, $key, $stop) = @ARGV;
$key = decode('UTF-8', $key // '');

sub values_of {
    my $registry = Parse::Win32Registry->new($hive) or return undef;
    my $root = $registry->get_root_key or return undef;
    my $found = $key eq '' ? $root : $root->get_subkey($key);
    return [] unless $found;
    my @values;
    for my $value ($found->get_list_of_values) {
        my $data = $value->get_data;
        return undef unless defined $data;
        push @values, [$value->get_name, $value->get_type, $data];
    }
    return \@values;
}

if ($mode eq 'dump') {
    my $values = values_of() or die "not a readable hive: $hive\n";
    print join("\t", @$_), "\n" for @$values;
} elsif ($mode eq 'loop') {
    my ($reads, $bad) = (0, 0);
    until (-e $stop) {
        $reads++;
        $bad++ unless defined values_of();
    }
    print "reads $reads bad $bad\n";
} else {
    die "usage: hive_reader.pl dump|loop HIVE KEY [STOPFILE]\n";
}
