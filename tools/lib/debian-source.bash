# Sourced by the tools that build a Debian library for the browser (tools/build-bullet-web,
# tools/build-recast-web): Debian's source archive beside its binary one, and a source package
# fetched, checked against its .dsc and unpacked. The caller defines fail().

# The source version of the binary package the native build uses, else the archive's candidate.
debian_source_version() {
  local binary=$1 v
  v=$(dpkg-query -W -f='${source:Version}' "$binary" 2>/dev/null || true)
  [ -n "$v" ] || v=$(apt-cache policy "$binary" 2>/dev/null | awk '/Candidate:/ {print $2}')
  [ -n "$v" ] && [ "$v" != "(none)" ] || fail "cannot tell which version of $binary Debian has (is $binary known to apt?)"
  echo "$v"
}

# Source packages come from the same archive as the machine's binary packages:
# tools/install-debian-packages adds a deb-src twin of each deb entry when apt has none (waiting
# for apt's lock and retrying its update as every install does).
ensure_source_archive() {
  local package=$1 version=$2 binary=$3
  if apt-cache showsrc "$package" 2>/dev/null | grep -q "^Version: $version\$"; then return; fi
  "$(dirname "${BASH_SOURCE[0]}")/../install-debian-packages" --source-of "$binary" ||
    fail "could not add Debian's source archive for $package (tools/install-debian-packages says why above)"
  apt-cache showsrc "$package" 2>/dev/null | grep -q "^Version: $version\$" ||
    fail "Debian's source archive has no $package $version (apt-cache showsrc $package)"
}

# Every file the .dsc lists has the size and SHA-256 it gives.
check_against_dsc() {
  local dsc=$1 folder line sum size name
  folder=$(dirname "$dsc")
  local listed=0
  while read -r line; do
    read -r sum size name <<<"$line"
    [ -f "$folder/$name" ] || fail "$name, listed in $(basename "$dsc"), was not downloaded"
    [ "$(stat -c %s "$folder/$name")" = "$size" ] || fail "$name is not the $size bytes $(basename "$dsc") gives"
    [ "$(sha256sum "$folder/$name" | cut -d' ' -f1)" = "$sum" ] ||
      fail "$name does not have the SHA-256 $(basename "$dsc") gives ($sum)"
    listed=$((listed + 1))
  done < <(awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on && NF==3' "$dsc")
  [ "$listed" -gt 0 ] || fail "$(basename "$dsc") lists no SHA-256 checksums"
}

# Downloads `package`=`version` into `work` (a few tries: the archive can be slow to answer),
# checks it against its .dsc and unpacks it; prints the unpacked folder.
fetch_source_package() {
  local package=$1 version=$2 work=$3 try
  for try in 1 2 3 4; do
    if (cd "$work" && apt-get source -qq --download-only "$package=$version" >/dev/null 2>"$work/source.log"); then
      break
    fi
    [ "$try" -lt 4 ] || { cat "$work/source.log" >&2
      fail "Debian's archive did not give the source package $package $version after $try tries (apt-get source --download-only $package=$version)"; }
    echo "apt-get source $package=$version failed (try $try of 4), trying again in $((try * 5)) s" >&2
    sleep $((try * 5))
  done
  local dsc
  dsc=$(find "$work" -maxdepth 1 -name "${package}_*.dsc" | head -n 1)
  [ -n "$dsc" ] || fail "the source package $package $version came without its .dsc"
  check_against_dsc "$dsc"
  (cd "$work" && dpkg-source -x "$(basename "$dsc")" "$work/src" >/dev/null 2>>"$work/source.log") ||
    { cat "$work/source.log" >&2; fail "dpkg-source could not unpack $(basename "$dsc")"; }
  echo "$work/src"
}
