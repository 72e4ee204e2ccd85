#!/usr/bin/perl
# Loader of the PlaybackRelay library: /usr/bin/perl playback-relay.pl <library path>
# Calls the library's adapter_stream on the main thread; it returns only when it cannot start, and then the
# process ends so that the program can start a new one.
use strict;
use DynaLoader;

my $library = $ARGV[0];
exit 1 unless defined $library && length $library;

my $handle = DynaLoader::dl_load_file($library, 0) or exit 1;
my $symbol = DynaLoader::dl_find_symbol($handle, 'adapter_stream') or exit 1;
my $adapter_stream = DynaLoader::dl_install_xsub('main::adapter_stream', $symbol);
&$adapter_stream();
exit 0;
