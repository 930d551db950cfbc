#!/usr/bin/env bash
# make bench: builds vasket and the benchmarks (Release), makes the workload with
# vasket itself in a scratch folder, and prints for each case the median time of
# vasket and of a plain program doing the same file I/O, their ratio and the peak
# memory of each; then the micro-benchmarks of the file CRC and the catalogue.
#
#   bench/run.sh [BUILD_DIR]      ROUNDS=n sets the rounds per case (default 5);
#                                 BENCH_WORK=DIR builds the workload in DIR and keeps it
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-bench}")
rounds=${ROUNDS:-5}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVASKET_BENCH=ON -DVASKET_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null

vasket=$build/vasket
runner=$build/bench/vasket_bench_runner
if [ -n "${BENCH_WORK:-}" ]; then
  work=$(realpath -m "$BENCH_WORK")
  rm -rf "$work" && mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

quiet() { "$@" >/dev/null; }
fill() { "$runner" fill "$1" "$2" > "$3"; }
# a host file with an info file that puts it in directory $ with load 1900, exec 8023
archive_file() { fill "$2" "$3" "$1"; printf '$.%s 1900 8023' "$1" > "$1.inf"; }
# an empty image of 1023 sectors
new_max_image() { quiet "$vasket" -new "$1"; quiet "$vasket" -max "$1"; }

echo "building the workload in a scratch folder ..."

# A full 80-track image: 31 files in 798 sectors.
mkdir files && (
  cd files
  for i in $(seq 1 31); do archive_file "$(printf 'F%02d' "$i")" $((i == 31 ? 48 * 256 - 7 : 25 * 256 - i)) "$i"; done
  quiet "$vasket" -a ../full.ssd F??
)

# 500 copies of it, for -crc; and a one-file image for the memory rows.
mkdir crc && for i in $(seq 1 500); do cp full.ssd "crc/$i.ssd"; done
mapfile -t crc_images < <(seq -f '%g.ssd' 1 500)
(cd files && quiet "$vasket" -a ../small.ssd F01)
# An empty image, for the runs at once.
quiet "$vasket" -new empty.ssd

# -e: what one extraction leaves, as a tar file for the reference.
mkdir once && cp full.ssd once/ && (cd once && quiet "$vasket" -e full.ssd && rm full.ssd && tar -cf ../full.tar .)

# -icrc: 2,000 archive files of 1 byte to 64 KB (sizes evenly spread on a log
# scale), put on images and extracted again, so that vasket writes their info files.
mkdir icrc pack
awk 'BEGIN { for (i = 0; i < 2000; i++) printf "%d\n", int(exp(log(65536) * i / 1999) + 0.5) }' > sizes
(
  cd pack
  n=0 image=0 used=0 count=0 names=()
  flush() {
    [ ${#names[@]} -eq 0 ] && return
    new_max_image "p$image.ssd"
    quiet "$vasket" -a "p$image.ssd" "${names[@]}"
    cp "p$image.ssd" ../icrc/ && (cd ../icrc && quiet "$vasket" -es "p$image.ssd" && rm "p$image.ssd" "p$image.cat")
    image=$((image + 1)) used=0 names=()
  }
  while read -r size; do
    n=$((n + 1)); name=$(printf 'F%04d' "$n"); sectors=$(((size + 255) / 256))
    if [ $((used + sectors)) -gt 1021 ] || [ ${#names[@]} -eq 31 ]; then flush; fi
    archive_file "$name" "$size" "$n"
    names+=("$name") used=$((used + sectors))
  done < ../sizes
  flush
)
mapfile -t icrc_archives < <(cd icrc && ls | grep -v '\.inf$')
mapfile -t icrc_all < <(cd icrc && ls)
[ ${#icrc_archives[@]} -eq 2000 ] || { echo "bench: expected 2000 archive files, made ${#icrc_archives[@]}" >&2; exit 1; }

# -min: a full 1023-sector image, every other file then deleted.
(
  cd files
  for i in $(seq 1 31); do archive_file "$(printf 'G%02d' "$i")" $((32 * 256 - i)) "$((100 + i))"; done
  new_max_image ../gaps.ssd
  quiet "$vasket" -a ../gaps.ssd G??
  quiet "$vasket" -d ../gaps.ssd $(for i in $(seq 1 2 31); do printf 'G%02d ' "$i"; done)
)
mkdir min

# -splitds and -interss: an 80-track double-density image, joined by vasket.
fill $((80 * 18 * 256)) 7 side0 && fill $((80 * 18 * 256)) 8 side1
quiet "$vasket" -interss dd side0 side1 big.dsd
quiet "$vasket" -splitds dd big.dsd

# The catalogue edits: the full image with every file locked, for -unlock.
cp full.ssd locked.ssd && quiet "$vasket" -lock locked.ssd '#.*'
# An MMB file of 511 images, each the full image with a title of its own
# (bytes 0-7), and the 8 KB of its table as a file of its own for the reference.
quiet "$vasket" -mnew full.mmb
for i in $(seq 0 510); do
  cp full.ssd titled.ssd
  printf 'DISC%04d' "$i" | dd of=titled.ssd conv=notrunc status=none
  quiet "$vasket" -mput full.mmb "$i" titled.ssd
done
head -c 8192 full.mmb > table.8k
# Image 300 of it as a file of its own, for the reference of its listing.
dd if=full.mmb of=image300.ssd bs=512 skip=$(((8192 + 300 * 204800) / 512)) count=400 status=none

# A small MMB file for the slot commands: the table and images 0-2, cut after them;
# and the 16 bytes of one table entry, for the reference of a table change.
head -c $((8192 + 3 * 204800)) full.mmb > small.mmb
dd if=full.mmb of=entry.16 bs=16 skip=2 count=1 status=none

# For -mrecat: the table of the full MMB file with every title blank and each
# image's catalogue sector pair, the rest of the file a hole.
head -c 8192 full.mmb > stale.mmb
for i in $(seq 0 510); do
  dd if=/dev/zero of=stale.mmb bs=12 count=1 seek=$((16 * (i + 1))) oflag=seek_bytes conv=notrunc status=none
  dd if=full.mmb of=stale.mmb bs=512 count=1 skip=$(((8192 + i * 204800) / 512)) seek=$(((8192 + i * 204800) / 512)) \
    conv=notrunc status=none
done

# A full 80-track double-sided image, the full image on both sides, and its two sides.
quiet "$vasket" -interss sd full.ssd full.ssd full.dsd
quiet "$vasket" -splitds sd full.dsd

# A full ADFS L image (640 KB: 312 files in $ and 10 directories), and what one
# extraction leaves, as a tar file for the reference.
"$runner" adfs-l > full.adl
# ADFS editing: an empty L disc, 40 archive files of 2 to 12 KB for it, and the
# disc with them all put on and every other one then deleted, for -min.
quiet "$vasket" -new empty.adl
mkdir adfs_files && (
  cd adfs_files
  for i in $(seq 1 40); do archive_file "$(printf 'A%02d' "$i")" $((2048 + i * 256 - i)) "$((200 + i))"; done
  cp ../empty.adl ../adfs_gaps.adl
  quiet "$vasket" -a ../adfs_gaps.adl A??
  quiet "$vasket" -d ../adfs_gaps.adl $(for i in $(seq 1 2 40); do printf 'A%02d ' "$i"; done)
)
mapfile -t adfs_names < <(cd adfs_files && ls | grep -v '\.inf$')
mkdir adfs_copies
mkdir adfs_once && cp full.adl adfs_once/ && (cd adfs_once && quiet "$vasket" -e full.adl && rm full.adl && tar -cf ../full_adl.tar .)

# A BBC BASIC program of about 20 KB, tokenised by vasket from its text, on an
# image, and 200 copies each of the text and of the program for -txt2bas and -bas2txt.
awk 'BEGIN { for (i = 1; i <= 420; i++)
  printf "%d IF X%%=%d THEN PRINT \"LINE %d\";X%%:GOTO %d ELSE A$=STR$(I%%)\n", 10 * i, i, i, 10 * i + 10 }' > prog.bas
quiet "$vasket" -txt2bas prog.bas
quiet "$vasket" -a prog.ssd prog
quiet "$vasket" -type prog.ssd prog > /dev/null
text_copies() { echo "rm -rf $1 && mkdir $1 && for i in \$(seq 1 200); do cp $2 $1/\$i$3; done"; }

# The cases, in the runner's tab-separated lines; in a repeated line, @ stands
# for the number of the repetition.
line() { local IFS=$'\t'; echo "$*"; }
repeat() { local n=$1 i; shift; for i in $(seq 1 "$n"); do line "${@//@/$i}"; done; }
{
  line case "-crc of 500 full 80-track images vs cat" "$rounds" 1.5
  repeat 500 a crc "$vasket" -crc @.ssd
  repeat 500 b crc cat @.ssd

  line case "-check of the same 500 images vs cat" "$rounds" 1.25
  line a crc "$vasket" -check "${crc_images[@]}"
  line b crc cat "${crc_images[@]}"

  line case "-json of the same 500 images vs cat" "$rounds" 1.25
  line a crc "$vasket" -json "${crc_images[@]}"
  line b crc cat "${crc_images[@]}"

  line case "-e of a 31-file image, 200 times vs tar -x" "$rounds" 1.5
  line prep a 'rm -rf ev && mkdir ev && for i in $(seq 1 200); do mkdir ev/$i && ln full.ssd ev/$i/; done'
  line prep b 'rm -rf et && mkdir et && for i in $(seq 1 200); do mkdir et/$i; done'
  repeat 200 a ev/@ "$vasket" -e full.ssd
  repeat 200 b et/@ tar -xf "$work/full.tar"

  # The listing of a full ADFS L disc against cat of its bytes; with the CRCs,
  # which read every byte through the interleave, held to the target of the
  # other -crc rows.
  line case "-c of a full ADFS L image, 200 times vs cat" "$rounds" 1.25
  repeat 200 a . "$vasket" -c full.adl
  repeat 200 b . cat full.adl

  line case "-crc of a full ADFS L image, 200 times vs cat" "$rounds" 1.5
  repeat 200 a . "$vasket" -crc full.adl
  repeat 200 b . cat full.adl

  # Each run against cp of the whole image: what -a writes is about as much.
  line case "-a of 40 files onto an ADFS L image, 50 times vs cp" "$rounds" 1.25
  line prep a 'rm -rf adfs_a && mkdir adfs_a && for i in $(seq 1 50); do cp empty.adl adfs_a/$i.adl; done'
  repeat 50 a adfs_files "$vasket" -a "$work/adfs_a/@.adl" "${adfs_names[@]}"
  repeat 50 b adfs_copies cp "$work/empty.adl" @.adl

  line case "-min of a gapped ADFS L image, 50 times vs cp" "$rounds" 1.25
  line prep a 'rm -rf adfs_min && mkdir adfs_min && for i in $(seq 1 50); do cp adfs_gaps.adl adfs_min/$i.adl; done'
  repeat 50 a adfs_min "$vasket" -min @.adl
  repeat 50 b adfs_copies cp "$work/adfs_gaps.adl" g@.adl

  line case "-e of a full ADFS L image, 50 times vs tar -x" "$rounds" 1.25
  line prep a 'rm -rf av && mkdir av && for i in $(seq 1 50); do mkdir av/$i && ln full.adl av/$i/; done'
  line prep b 'rm -rf at && mkdir at && for i in $(seq 1 50); do mkdir at/$i; done'
  repeat 50 a av/@ "$vasket" -e full.adl
  repeat 50 b at/@ tar -xf "$work/full_adl.tar"

  line case "-icrc of 2,000 archive files vs cksum" "$rounds" 1.25
  line a icrc "$vasket" -icrc "${icrc_archives[@]}"
  line b icrc cksum "${icrc_all[@]}"

  line case "-min of a gapped 1023-sector image, 50 times vs cp" "$rounds" 1.5
  line prep a 'rm -f min/* && for i in $(seq 1 50); do cp gaps.ssd min/$i.ssd; done'
  repeat 50 a min "$vasket" -min @.ssd
  repeat 50 b min cp ../gaps.ssd c@.ssd

  line case "-splitds dd of an 80-track image, 50 times vs cp" "$rounds" 1.5
  repeat 50 a . "$vasket" -splitds dd big.dsd
  repeat 50 b . cp big.dsd copy.dsd

  line case "-interss dd of two 80-track sides, 50 times vs cp" "$rounds" 1.5
  repeat 50 a . "$vasket" -interss dd big.0 big.1 joined.dsd
  repeat 50 b . cp big.dsd copy.dsd

  # Each catalogue edit reads the 512 catalogue bytes and writes them back; so
  # does dd, into the same file.
  copies() { echo "rm -rf $1 && mkdir $1 && for i in \$(seq 1 200); do cp $2 $1/\$i.ssd; done"; }
  edit_case() { # label, the image to copy, the option word, its arguments after the image name
    local label=$1 image=$2 word=$3
    shift 3
    line case "$label of a 31-file image, 200 times vs dd" "$rounds" 1.5
    line prep a "$(copies edit_a "$image")"
    line prep b "$(copies edit_b "$image")"
    repeat 200 a edit_a "$vasket" "$word" @.ssd "$@"
    repeat 200 b edit_b dd if=@.ssd of=@.ssd bs=512 count=1 conv=notrunc status=none
  }
  edit_case -title full.ssd -title 'DISC @'
  edit_case -opt full.ssd -opt 2
  edit_case "-lock #.*" full.ssd -lock '#.*'
  edit_case "-unlock #.*" locked.ssd -unlock '#.*'
  edit_case -ren full.ssd -ren F17 A.RENAMED
  line case "-c of a 511-image MMB file, 200 times vs cat of 8 KB" "$rounds" 1.25
  repeat 200 a . "$vasket" -c full.mmb
  repeat 200 b . cat table.8k

  line case "-crc of its image 300, 200 times vs cat of 200 KB" "$rounds" 1.25
  repeat 200 a . "$vasket" -crc full.mmb:300
  repeat 200 b . cat image300.ssd

  # The slot commands, each on its own copy of the small MMB file, against dd
  # moving the bytes the command moves: an image (200 KB) in or out, one table
  # entry (16 bytes) in place, or the 8 KB table of a new file.
  mmb_copies() { echo "rm -rf $1 && mkdir $1 && for i in \$(seq 1 100); do cp small.mmb $1/\$i.mmb; done"; }
  line case "-mput of an image, 100 times vs dd of 200 KB" "$rounds" 1.5
  line prep a "$(mmb_copies put_a)"
  line prep b "$(mmb_copies put_b)"
  repeat 100 a put_a "$vasket" -mput @.mmb 1 "$work/full.ssd"
  repeat 100 b put_b dd if="$work/full.ssd" of=@.mmb bs=512 seek=416 count=400 conv=notrunc status=none
  line case "-mget of an image, 100 times vs dd of 200 KB" "$rounds" 1.5
  line prep a 'rm -rf get_a && mkdir get_a'
  line prep b 'rm -rf get_b && mkdir get_b'
  repeat 100 a get_a "$vasket" -mget "$work/small.mmb" 1 @.ssd
  repeat 100 b get_b dd if="$work/small.mmb" of=@.ssd bs=512 skip=416 count=400 status=none
  slot_case() { # the option word, its arguments after the MMB file
    local word=$1
    shift
    line case "$word of a slot, 100 times vs dd of 16 bytes" "$rounds" 1.5
    line prep a "$(mmb_copies slot_a)"
    line prep b "$(mmb_copies slot_b)"
    repeat 100 a slot_a "$vasket" "$word" @.mmb "$@"
    repeat 100 b slot_b dd if="$work/entry.16" of=@.mmb bs=16 seek=2 count=1 conv=notrunc status=none
  }
  slot_case -mlock 1
  slot_case -munlock 1
  slot_case -mrm 2
  slot_case -mdrive 0 2
  line case "-mnew, 100 times vs dd of the 8 KB table" "$rounds" 1.5
  line prep a 'rm -rf new_a && mkdir new_a'
  line prep b 'rm -rf new_b && mkdir new_b'
  repeat 100 a new_a "$vasket" -mnew @.mmb
  repeat 100 b new_b dd if="$work/table.8k" of=@.mmb bs=8192 count=1 status=none

  # Keeping an MMB file in order, against cp of the 8 KB table: a one-chunk
  # file (its table alone) grown to 16 chunks, whose room is a hole; and the
  # 511 table titles of the file above brought in step with their catalogues,
  # which takes a seek and a read for each of the 511 catalogues.
  line case "-mextend to 16 chunks, 20 times vs cp of 8 KB" "$rounds" 1.5
  line prep a 'rm -rf ext_a && mkdir ext_a && for i in $(seq 1 20); do cp table.8k ext_a/$i.mmb; done'
  line prep b 'rm -rf ext_b && mkdir ext_b'
  repeat 20 a ext_a "$vasket" -mextend @.mmb 16
  repeat 20 b ext_b cp "$work/table.8k" @.mmb
  line case "-mrecat of 511 images, 20 times vs cp of 8 KB" "$rounds" 2
  line prep a 'rm -rf rc_a && mkdir rc_a && for i in $(seq 1 20); do cp --sparse=always stale.mmb rc_a/$i.mmb; done'
  line prep b 'rm -rf rc_b && mkdir rc_b'
  repeat 20 a rc_a "$vasket" -mrecat @.mmb
  repeat 20 b rc_b cp "$work/table.8k" @.mmb

  # 30 runs of -a started at once, as xargs -P starts them: onto one image, where
  # each run waits for the lock of the one before it, against 30 runs onto 30
  # images of their own, which never wait.
  line case "30 -a runs on one image at once, 20 times vs on 30" "$rounds" 1.5
  line prep a 'rm -rf lock_a && mkdir lock_a && for i in $(seq 1 20); do cp empty.ssd lock_a/$i.ssd; done'
  line prep b 'rm -rf lock_b && mkdir lock_b && for i in $(seq 1 20); do for f in $(seq -w 1 30); do cp empty.ssd lock_b/$i.$f.ssd; done; done'
  repeat 20 a lock_a sh -c "for f in \$(seq -w 1 30); do '$vasket' -a @.ssd ../files/F\$f >/dev/null & done; wait"
  repeat 20 b lock_b sh -c "for f in \$(seq -w 1 30); do '$vasket' -a @.\$f.ssd ../files/F\$f >/dev/null & done; wait"

  line case "-crc of a full .dsd, 200 times vs -crc of its sides" "$rounds" 1.25
  repeat 200 a . "$vasket" -crc full.dsd
  repeat 200 b . "$vasket" -crc full.0
  repeat 200 b . "$vasket" -crc full.1

  # The BASIC program: listed, typed and dumped from the image against cat and od
  # of it as a file of its own; turned into text against cp writing a file of
  # that size, and its text tokenised against cat.
  line case "-list of a 20 KB BASIC program, 200 times vs cat" "$rounds" 1.5
  repeat 200 a . "$vasket" -list prog.ssd prog
  repeat 200 b . cat prog
  line case "-type of it, 200 times vs cat" "$rounds" 1.5
  repeat 200 a . "$vasket" -type prog.ssd prog
  repeat 200 b . cat prog
  line case "-dump of it, 200 times vs od -A x -t x1z" "$rounds" 1.5
  repeat 200 a . "$vasket" -dump prog.ssd prog
  repeat 200 b . od -A x -t x1z -v prog
  line case "-bas2txt of it, 200 times vs cp" "$rounds" 1.5
  line prep a "$(text_copies b2t_a prog '')"
  line prep b "$(text_copies b2t_b prog '')"
  repeat 200 a b2t_a "$vasket" -bas2txt @
  repeat 200 b b2t_b cp @ @.bas
  line case "-txt2bas of its text, 200 times vs cat" "$rounds" 1.5
  line prep a "$(text_copies t2b_a prog.bas .bas)"
  line prep b "$(text_copies t2b_b prog.bas .bas)"
  repeat 200 a t2b_a "$vasket" -txt2bas @.bas
  repeat 200 b t2b_b cat @.bas

  line case "peak memory: -c of a 511-image MMB file vs cat" "$rounds" 2 rss
  line a . "$vasket" -c full.mmb
  line b . cat table.8k

  line case "peak memory: -splitds dd of 720 KB vs cat" "$rounds" 2 rss
  line a . "$vasket" -splitds dd big.dsd
  line b . cat big.dsd

  line case "peak memory: -json of 500 images vs cat" "$rounds" 2 rss
  line a crc "$vasket" -json "${crc_images[@]}"
  line b crc cat "${crc_images[@]}"

  line case "peak memory: -crc of a one-file image vs cat" "$rounds" 2 rss
  line a . "$vasket" -crc small.ssd
  line b . cat small.ssd
} > cases

echo "vasket $("$vasket" -V | tr -d '\n'), $rounds rounds per case, medians of each side's total"
echo
"$runner" cases
echo
"$build/bench/vasket_micro_bench" --benchmark_min_time=0.2 2>&1 | grep -v '^\*\*\*WARNING\*\*\* Library was built as DEBUG'
