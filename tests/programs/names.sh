# File names as a Linux user gives them, in batch runs of both programs: paths whose
# directories hold dots, several dots in a name, no extension, blanks, and paths
# beginning with '/' whose directory is missing.
source "$(dirname "$0")/lib.sh"
cd "$VK_WORK"
part() { cp "$SAMPLES/part.nc" "$1"; }
same() { cmp -s "$1" "$SAMPLES/part.nc" || vk_fail "$1 is not the original"; }
absent() { [ ! -e "$1" ] || vk_fail "$1 was made"; }

# Every source keeps a backup of its own, next to it, named from its last dot.
mkdir job.2024 v1.2
for f in ./a.nc ./b.nc job.2024/x.nc job.2024/y.nc bracket.rev1.nc bracket.rev2.nc "my part.nc"; do part "$f"; done
for f in ./a.nc ./b.nc job.2024/x.nc job.2024/y.nc bracket.rev1.nc bracket.rev2.nc "my part.nc"; do
  vk_batch "$KORDIX" "$f" /R
  vk_expect_status 0
done
for b in a b job.2024/x job.2024/y bracket.rev1 bracket.rev2 "my part"; do same "$b.org"; done
absent ./.org; absent job.org; absent bracket.org; absent my.org

part v1.2/part.nc
vk_batch "$VELTRA" "$VK_WORK/v1.2/part.nc" /G
vk_expect_status 0
[ -s v1.2/part.274 ] || vk_fail "no v1.2/part.274"
absent v1.274
part "my part.nc"
vk_batch "$VELTRA" "my part.nc" /G
vk_expect_status 0
[ -s "my part.274" ] || vk_fail "no 'my part.274'"

# A name without a dot is the file without an extension; no file "O1234." appears.
part O1234
vk_batch "$VELTRA" O1234 /G
vk_expect_status 0
[ -s O1234.274 ] || vk_fail "no O1234.274"
vk_batch "$KORDIX" O1234 /R
vk_expect_status 0
same O1234.org
grep -q '^N0010 ' O1234 || vk_fail "O1234 not renumbered"
absent O1234.
vk_batch "$KORDIX" O1234. /I5 /R
vk_expect_status 0
grep -q '^N0015 ' O1234 || vk_fail "O1234. is not O1234"
absent O1234.

# A path beginning with '/' is a name even when its directory is missing: the run
# fails as for any name that can't be written, and nothing lands elsewhere.
part part.nc
vk_batch "$VELTRA" part.nc "$VK_WORK/no/cnc/part.274" /G
vk_expect_status 1
absent part.274
vk_batch "$KORDIX" part.nc /M- "$VK_WORK/Incoming/part.org" /R
vk_expect_status 3
same part.nc
absent part.org
mkdir Incoming
vk_batch "$KORDIX" part.nc /M- "$VK_WORK/Incoming/part.org" /R
vk_expect_status 0
same Incoming/part.org
grep -q '^N0020 ' part.nc || vk_fail "the increment is not 10"
echo ok
