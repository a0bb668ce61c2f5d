"""`python3 -m robust_mis_campaign`: the campaign tool's command line."""

import sys

from robust_mis_campaign.dependencies import missing_message, missing_requirements

TOOL = "robust-mis-campaign"


def main() -> int:
    # Checked before the command line is imported, as it imports the packages.
    missing = missing_requirements()
    if missing:
        sys.stderr.write(missing_message(TOOL, missing))
        return 1
    from robust_mis_campaign.cli import main as cli_main

    return cli_main()


if __name__ == "__main__":
    sys.exit(main())
