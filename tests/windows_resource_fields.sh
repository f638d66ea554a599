# What Windows shows of the program's resources, as `windres -O rc` writes
# them back: the icon group, the version block and the manifest.
# check_resource_fields <dump.rc> fails naming each field that is missing.
check_resource_fields() {
    local dump=$1
    local expected=(
        '"IDI_ICON1" 14 /* RT_GROUP_ICON */'
        '"\060\060\000\000", 1, 32,'
        'FILEVERSION 2, 1, 1, 0'
        'PRODUCTVERSION 2, 1, 1, 0'
        'VALUE "CompanyName", "Ostrand"'
        'VALUE "LegalTrademarks", "Ostrand"'
        'VALUE "ProductName", "Quorvane"'
        'VALUE "FileDescription", "Quorvane"'
        'VALUE "OriginalFilename", "VelmorTools.exe"'
        'VALUE "InternalName", "VelmorTools.exe"'
        'VALUE "FileVersion", "2.0.0.0"'
        'VALUE "ProductVersion", ""'
        '1 24 /* RT_MANIFEST */'
        'requestedExecutionLevel level=""asInvoker""'
        'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""'
    )
    local failed=0 line
    for line in "${expected[@]}"; do
        if ! grep -qF -- "$line" "$dump"; then
            echo "missing from the compiled resources: $line"
            failed=1
        fi
    done
    return $failed
}
