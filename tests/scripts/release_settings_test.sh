#!/usr/bin/env bash
# scripts/release.sh (given as $1) refuses, before it builds anything, every setting that an
# estimator's copy could not use, and names the option; it takes real-looking ones. Checked with
# --check-only, one option at a time changed from a set of good settings.
set -u
release=$1

declare -A good=(
  [--service-url]=http://service.varnock.test
  [--atlas-url]=https://atlas.varnock.test
  [--probe-url]=https://www.varnock.test/
  [--contact-email]=estimators@varnock.test)

# answer | option | value ("-" leaves the option out) | more options | what the refusal says
cases=(
  "refuses|--service-url|-||--service-url is not set"
  "refuses|--probe-url|||--probe-url is not set"
  "refuses|--contact-email|-||--contact-email is not set"
  "refuses|--service-url|http://127.0.0.1:18080||is an address on this machine"
  "refuses|--atlas-url|http://localhost:18081||is an address on this machine"
  "refuses|--probe-url|http://LocalHost./||is an address on this machine"
  "refuses|--probe-url|http://[::1]:8080/||is an address on this machine"
  "refuses|--probe-url|http://[0:0:0:0:0:0:0:1]/||is an address on this machine"
  "refuses|--probe-url|http://[::ffff:127.0.0.1]/||is an address on this machine"
  "refuses|--atlas-url|http://127.1.2.3||is an address on this machine"
  "refuses|--atlas-url|http://0.0.0.0||is an address on this machine"
  "refuses|--atlas-url|http://2130706433||is an address on this machine"
  "refuses|--atlas-url|http://atlas.localhost||is an address on this machine"
  "refuses|--service-url|http://user@127.0.0.1:80||is an address on this machine"
  "refuses|--service-url|https://service.varnock.test||must start with http://"
  "refuses|--atlas-url|ftp://atlas.varnock.test||must start with http:// or https://"
  "refuses|--service-url|http://service.varnock.test/||must not end with a slash"
  "refuses|--atlas-url|https://atlas.varnock.test/||must not end with a slash"
  'refuses|--service-url|http://a.test/"+x||holds a character'
  'refuses|--probe-url|http://a.test/\n||holds a character'
  "refuses|--probe-url|http://a.test/a b||holds a character"
  "refuses|--probe-url|http:///x||names no host"
  "refuses|--contact-email|estimators||is not an e-mail address"
  'refuses|--contact-email|a"b@varnock.test||is not an e-mail address'
  "refuses|--service-url|http://service.varnock.test|--verbose|unknown option --verbose"
  "takes|--service-url|http://127.example.com||"
  "takes|--service-url|http://10.0.0.5:8080||"
  "takes|--atlas-url|http://atlas.varnock.test:8081/tj||"
  "takes|--probe-url|https://www.varnock.test/index.html?a=1&b=2||"
  "takes|--service-url|http://127.0.0.1:18080|--allow-loopback|"
  "takes|--probe-url|http://[::1]:8080/|--allow-loopback|"
)

failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r answer option value more message <<<"$row"
  args=()
  for name in "${!good[@]}"; do
    [ "$name" = "$option" ] && continue
    args+=("$name" "${good[$name]}")
  done
  [ "$value" = "-" ] || args+=("$option" "$value")
  [ -n "$more" ] && args+=("$more")
  output=$("$release" "${args[@]}" --check-only 2>&1)
  code=$?
  if [ "$answer" = refuses ]; then
    if [ $code -eq 0 ] || [[ $output != *"$message"* ]]; then
      echo "FAIL: $option '$value' $more: expected a refusal saying \"$message\", got ($code): $output"
      failures=$((failures + 1))
    fi
  elif [ $code -ne 0 ]; then
    echo "FAIL: $option '$value' $more: expected it to be taken, got ($code): $output"
    failures=$((failures + 1))
  fi
done
echo "${#cases[@]} cases, $failures failed"
[ $failures -eq 0 ]
