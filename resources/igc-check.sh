# Run with sh by the desktop entry "IGC-Signatur prüfen" in a terminal window: the G-record
# check of each file, then the window stays until Enter is pressed.
status=0
for file in "$@"; do
    printf '%s\n' "$file"
    qvd-vali "$file" || status=1
done
printf '\nEingabetaste schließt das Fenster. '
read -r _ || true
exit "$status"
