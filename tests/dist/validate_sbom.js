// Validates a bill of materials as CycloneDX 1.6 JSON with the CycloneDX
// project's own library and its official schemas (scripts/setup installs
// them into build/npm): exit 0 when it is valid, 1 with the schema's
// complaints otherwise.
//   node validate_sbom.js FILE.cdx.json
'use strict';
const fs = require('fs');
const path = require('path');
const modules = path.join(__dirname, '..', '..', 'build', 'npm', 'node_modules');
const { Validation } = require(path.join(modules, '@cyclonedx', 'cyclonedx-library'));
// The library names each schema by its version's text.
const cycloneDxVersion = '1.6';

async function main() {
    const text = fs.readFileSync(process.argv[2], 'utf8');
    const validator = new Validation.JsonStrictValidator(cycloneDxVersion);
    const errors = await validator.validate(text);
    if (errors === null) {
        console.log(`${process.argv[2]}: valid CycloneDX ${cycloneDxVersion}`);
        return 0;
    }
    console.error(`${process.argv[2]}: not valid CycloneDX ${cycloneDxVersion}:`);
    console.error(JSON.stringify(errors, null, 2));
    return 1;
}

main().then((code) => process.exit(code), (error) => {
    console.error(`validate_sbom: ${error.message}`);
    process.exit(1);
});
